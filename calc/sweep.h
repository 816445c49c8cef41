// korvane-calc sweep: the design's results over a frequency range as CSV, a
// Touchstone one-port file, or the sweep screen as a PNG picture.
#pragma once

#include <string>

#include "calc/arguments.h"

// korvane-calc sweep FILE --from F1 --to F2 ...; returns the exit status.
int CalcSweep(const CalcArguments& arguments);

// The shortest text that reads back as the same 32-bit value.
std::string CalcShortNumber(float value);

// Frequency i (0 .. points - 1) of points evenly spaced from..to, both ends
// included, as the 32-bit frequency the design is evaluated at.
float CalcSweepFrequency(double from, double to, int points, int i);

// Most points a sweep of korvane-calc computes.
constexpr int CalcMostPoints = 100000;

// The --points given (or otherwise) as a count of sweep points; false with
// reason when it is not a whole number from 2 to CalcMostPoints.
bool CalcPointCount(const CalcArguments& arguments, int otherwise, int& count,
                    std::string& reason);
