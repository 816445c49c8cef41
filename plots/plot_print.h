// Printing a plot: the graphics screen copied to a dot-matrix printer as a
// bit image, and the question every plot ends with.
#pragma once

#include <cstdint>
#include <string>

// Copies the graphics screen now shown to the printer: a header naming the
// design, then 80 bit-image bands of 8 screen columns each, the screen's rows
// from the bottom up along each band (Epson ESC "K" single density; ESC "2"
// as well when IbmPrinter). One print job, handed to the printer when it ends.
// A printer that is not ready asks the error handler's C/R/Q question; Retry
// sends the failed piece again, Continue abandons the rest of the print
// (ErrorFlag is then set). The graphics screen is not changed. Nothing is sent
// in text mode.
void PrintPlot();

// The printed bytes of a picture of width 640 and height 350 (EGA) or 200,
// one colour number per pixel, row by row: the bands only, from the band
// spacing to the normal spacing and its line end (no header, no ESC "2"
// unless ibmPrinter). PrintPlot sends exactly these after its header.
std::string PlotBitImage(const uint8_t* pixels, int height, bool ibmPrinter);

constexpr const char* PrintOrContinueQuestion = "PRINT OR CONTINUE (P/C) ?";

// The end of every plot: "PRINT OR CONTINUE (P/C) ?" at the cursor in the
// current colours, then keys until P or C in either case (every other key is
// ignored); P prints the screen with PrintPlot and the question waits again
// if the print was abandoned; then back to the 80 x 25 text mode. After a
// print the screen is put back as it was before it, so that a printer
// question shown over the plot does not stay while P or C is awaited.
void PrintOrContinue();
// The same with the question placed at row, column first.
void PrintOrContinue(int row, int column);
