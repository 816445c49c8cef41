// The first parallel printer. KORVANE_PRINTER names a file or device (appended
// to) or "|command" (the print job piped to it when it ends); without it the
// file KORVANE.PRN in the home directory. A destination that cannot be opened
// or written raises 24; a command that cannot be started or does not exit
// with status 0 raises 25 when the job ends. The command's own output is
// discarded (it would write over the screen); the first line of its standard
// error is kept as the cause (PrinterProblem).
#pragma once

#include <string>

// Text and CR LF (lines longer than the width are broken at the width).
void PrinterWriteLine(const std::string& text);
// Bytes unchanged, no line end.
void PrinterWrite(const std::string& bytes);
// 80 unless set; 255: never insert a line end.
void PrinterSetWidth(int width);
// Where the printer goes when KORVANE_PRINTER is not set (the home directory,
// fixed at start-up).
void PrinterSetDefaultFolder(const std::string& linuxFolder);
// Ends the print job: closes a file destination (error 25 when the close
// fails: the job may not be whole), or runs the printer command with the
// whole job and waits for it (error 25 when it fails; Retry runs it again
// with the same job); the next output opens the destination again. Returns
// false when the job did not go out whole. The command gets a job once: a
// close during the command's run (an ending signal) does not start it again.
// Program end calls it.
bool PrinterClose();
// Abandons the print job: a command does not get it; what already went to a
// file stays there.
void PrinterDiscard();
// Where the printer goes: KORVANE_PRINTER as it is set, or the default file.
std::string PrinterDestination();
// Why the last printer operation failed: the file and the system's reason, or
// the command's first line of standard error ("" before any failure).
std::string PrinterProblem();
