// The program's end: the steps the units that hold something open register
// (the files, the printer, the terminal), the rescue hook, the end itself and
// the end from a signal. It calls nothing else of the platform, so that every
// unit, the error delivery first, can end the program.
#pragma once

#include <string>

// What the end does, in this order, each step run when a unit has set it.
enum class EndStep {
    CloseFiles,       // ProgramEnd: input closed, output abandoned
    DiscardOutput,    // the end from a signal: output half written abandoned
    ClosePrinter,     // both ends: the print job goes out
    RestoreTerminal,  // both ends: the normal screen and cooked mode back
};
// Sets the procedure of a step (a unit's own, at its start-up).
void SetEndStep(EndStep step, void (*run)());

// A function that saves the design in memory when the program is ended from
// outside (SIGHUP, SIGTERM) or after an unexpected error. It returns a text
// naming where it wrote (or "" when nothing was written).
using RescueHook = std::string (*)();
void InstallRescueHook(RescueHook hook);
// Runs the rescue hook (once) and returns its text.
std::string RunRescue();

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
// True once the end from a signal has begun: every failure from then on is
// abandoned without asking the error handler (nobody can answer).
bool EndingFromSignal();
