// Pseudo-terminals of 80 x 25 for tests and benchmarks that run the program
// on a terminal of its own: opened here, or handed to a child process whose
// output is gathered on this side.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// Opens a pseudo-terminal of 80 columns and 25 rows; false (nothing left
// open) when the system has none to give.
bool OpenPseudoTerminal(int& master, int& slave);

// Writes all of bytes to fd (stops at an error).
void WriteAllTo(int fd, const std::string& bytes);

// A child process on a pseudo-terminal, with what it has shown there and the
// pipe it reports on.
struct PtyChild {
    int Master = -1;
    pid_t Child = -1;
    int Report = -1;  // the child's report
    std::mutex Lock;
    std::string Shown;  // every byte the child wrote to its terminal
    std::thread Reader;
    std::atomic<bool> ReaderDone{false};  // the reader has read to the terminal's end

    std::string ShownSoFar();
};

// Opens the terminal, types typedAhead into it, and starts body in a child
// with the terminal as standard input, standard output and controlling
// terminal, 16 colours and the graphics style graphics (none forced when
// null); body reports on the descriptor it is given, and the child restores
// the terminal and ends after it. False when the terminal, pipe or child
// cannot be had.
bool StartOnPty(PtyChild& run, const std::string& typedAhead, const char* graphics,
                void (*body)(int report));

// Waits until what the child has shown contains text (false after 10 s).
bool WaitShown(PtyChild& run, const std::string& text);

// The child's report once it has ended, after reportSoFar: read until the
// child closes it, for quietSeconds at most; a child still running then (and
// 5 s later) is killed (a key it waits for was lost), and its report is what
// it wrote so far.
std::string FinishOnPty(PtyChild& run, std::string reportSoFar = "", int quietSeconds = 10);
