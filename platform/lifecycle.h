// The program's lifecycle: the start on the terminal, the command
// interpreter, the rescue of the design when the program is ended from outside,
// and the end itself. The small services (clock, date, current folder) are in
// platform/services.h.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// Restores the normal screen and cooked mode, runs $SHELL (or /bin/sh)
// interactively, then takes the terminal back and repaints everything.
// Returns 0 when the shell ran, otherwise an error number after DeliverError.
int RunCommandInterpreter();
// Waits for a child process (the shell, a printer command) and returns 0 with
// its status, or an errno. An end signal (TERM, HUP, ...) that arrives
// meanwhile is served at once: the design is rescued (RunRescue) and, with
// hangUpOnEnd, the child is hung up; the end itself follows at the next safe
// point (or the fallback a few seconds on, while the child still runs).
int WaitForChild(pid_t child, bool hangUpOnEnd, int& status);

// Starts the machine on the real terminal: raw mode, alternate screen,
// presenter, signal handling. Returns false when standard input/output is not
// a terminal (the caller reports it).
bool StartTerminal();

// A function that saves the design in memory when the program is ended from
// outside (SIGHUP, SIGTERM) or after an unexpected error. It returns a text
// naming where it wrote (or "" when nothing was written).
using RescueHook = std::string (*)();
void InstallRescueHook(RescueHook hook);
// Runs the rescue hook (once) and returns its text.
std::string RunRescue();

// The rescue file prepared in advance for the endings that cannot run program
// code (a crash signal, an end signal not served in time): the Linux paths to
// try in order, each the first name of a numbered series (platform/files.h
// PublishNewFile: a name taken by then is never replaced, the next one is
// used), and the bytes; nothing is prepared while bytes is empty.
void PrepareRescue(const std::vector<std::string>& paths, const std::string& bytes);
// A function that prepares the rescue from the design in memory. The keyboard
// runs it before it waits for a key and, at most every 100 ms, when it is
// polled, so that the prepared bytes follow every change of the design.
using RescuePrepareHook = void (*)();
void InstallRescuePrepareHook(RescuePrepareHook hook);
// Async-signal-safe: writes the prepared rescue whole (open, write, fsync,
// close, then a publication that never replaces a file); returns its path,
// or nullptr when none was written.
const char* WritePreparedRescue();

// Closes all files, restores the terminal, ends the process with status.
[[noreturn]] void ProgramEnd(int status);

// A line written to standard error after the terminal is restored at the end.
void SetFarewellMessage(const std::string& text);

// ---- The platform's own ----

// The end after SIGTERM, SIGHUP or SIGINT, at a safe point (the presenter's
// signal service): output files abandoned, the rescue hook run (SIGTERM,
// SIGHUP), the terminal restored, a line on standard error, exit status 128 +
// the signal.
[[noreturn]] void EndFromSignal(int signalNumber);
// Runs the rescue prepare hook (always, or when the last run is 100 ms old):
// the keyboard's key waits and polls.
void RefreshPreparedRescue(bool always);
