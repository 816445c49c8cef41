// korvane-calc optimise: many lengths and positions at once against goals
// over a band (tools/band_optimiser.h); args are those after "optimise".
#pragma once

#include <string>
#include <vector>

int CalcOptimise(const std::vector<std::string>& args);
