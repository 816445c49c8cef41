// korvane-calc pattern: the E- and H-plane patterns of a design file as CSV
// or JSON, or the plot screen as a PNG picture.
#pragma once

#include <string>

#include "calc/arguments.h"
#include "ui/linear_plot.h"

// korvane-calc pattern [--json | --png OUT.png [--plot polar|linear]
// [--plane E|H] [--cga]] FILE. Returns the exit status.
int CalcPattern(const CalcArguments& arguments);

// The plot screen exactly as the program shows it at its print question (the
// polar plot, or the linear plot of plane), drawn in memory from the design
// in State with the colours the main display leaves.
void DrawPatternScreen(bool linear, const PlaneChoice& plane);
