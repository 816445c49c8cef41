// korvane-calc sweep: the design's results over a frequency range as CSV, a
// Touchstone one-port file, or the sweep screen as a PNG picture.
#pragma once

#include <string>

// argv holds the words after "sweep"; returns the exit status.
int CalcSweep(int argc, char** argv);

// A whole word that is a finite number.
bool CalcNumber(const std::string& text, double& value);

// The shortest text that reads back as the same 32-bit value.
std::string CalcShortNumber(float value);

// Frequency i (0 .. points - 1) of points evenly spaced from..to, both ends
// included, as the 32-bit frequency the design is evaluated at.
float CalcSweepFrequency(double from, double to, int points, int i);

// Most points a sweep of korvane-calc computes.
constexpr int CalcMostPoints = 100000;
