// korvane-calc tolerance: a Monte-Carlo check of building tolerances
// (tools/build_tolerance.h): percentiles and per-element sensitivities.
// Its options are its row of calc/commands.cpp.
#pragma once

#include "calc/arguments.h"

int CalcTolerance(const CalcArguments& arguments);
