// Date and time, the command interpreter, program start and end.
#pragma once

#include <string>

// "MM-DD-YYYY"
std::string DateText();
// "HH:MM:SS"
std::string TimeText();
// A monotonic clock in milliseconds, for pacing and timeouts.
long long MillisecondClock();
// The folder that is current, as a Linux path; otherwise when it cannot be
// named (it has been removed).
std::string CurrentFolder(const std::string& otherwise = "");
// Fixed texts for DateText and TimeText ("" gives the clock again).
void SetFixedClock(const std::string& date, const std::string& time);

// Restores the normal screen and cooked mode, runs $SHELL (or /bin/sh)
// interactively, then takes the terminal back and repaints everything.
// Returns 0 when the shell ran, otherwise an error number after DeliverError.
int RunCommandInterpreter();
// Without a terminal the command interpreter is not run, only counted.
int CommandInterpreterRuns();
void ResetCommandInterpreterRuns();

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

// Closes all files, restores the terminal, ends the process with status.
[[noreturn]] void ProgramEnd(int status);
// Called by ProgramEnd once the files are closed, before the terminal is
// restored; a test driver ends its run there (by throwing). When it returns,
// the program ends as usual.
using ProgramEndHandler = void (*)(int status);
void SetProgramEndHandler(ProgramEndHandler handler);

// A line written to standard error after the terminal is restored at the end.
void SetFarewellMessage(const std::string& text);

// The Linux path of a file installed with the program (the help file, the
// example designs): share/korvane/NAME beside the program's own bin/ folder,
// wherever the installation was put. "" when there is no such ordinary file
// (a program run from its build folder).
std::string InstalledDataFile(const std::string& name);
