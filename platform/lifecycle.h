// The program's lifecycle: the start on the terminal and the command
// interpreter; with them, as the program's one face for its whole course, the
// end and the rescue hook (platform/ending.h) and the prepared rescue
// (platform/rescue.h). The small services (clock, date, current folder) are in
// platform/services.h.
#pragma once

#include "platform/ending.h"
#include "platform/rescue.h"

// Restores the normal screen and cooked mode, runs $SHELL (or /bin/sh)
// interactively, then takes the terminal back and repaints everything.
// Returns 0 when the shell ran, otherwise an error number after DeliverError.
int RunCommandInterpreter();

// Starts the machine on the real terminal: raw mode, alternate screen,
// presenter, signal handling, the keys typed before the start. Returns false
// when standard input/output is not a terminal (the caller reports it).
bool StartTerminal();
