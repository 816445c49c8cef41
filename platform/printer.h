// The first parallel printer. KORVANE_PRINTER names a file or device (appended
// to) or "|command" (bytes piped to it); without it the file KORVANE.PRN in the
// home directory. A destination that cannot be opened or written raises 24.
// The command's own output and messages are discarded (they would write over
// the screen).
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
// Ends the print job: flushes and closes a pipe or file destination, so that
// a printer command sees the end of its input (lp submits the job only then);
// the next output opens the destination again. Program end calls it.
void PrinterClose();

// Headless driver: capture the printer's bytes in memory instead of sending
// them anywhere (true), or go back to the real destination (false).
void ResetPrinter(bool capture);
std::string PrinterCapture();
// Make the printer fail like a printer that is switched off (error 24), for tests.
void PrinterSimulateOffline(bool offline);
