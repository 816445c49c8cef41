// korvane-calc optimise: many element lengths and positions at once against
// goals over a band (tools/band_optimiser.h); writes the best design found.
// Its options are its row of calc/commands.cpp.
#pragma once

#include "calc/arguments.h"

int CalcOptimise(const CalcArguments& arguments);
