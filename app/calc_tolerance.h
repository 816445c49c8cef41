// korvane-calc tolerance: a Monte-Carlo check of building tolerances
// (tools/build_tolerance.h); args are those after "tolerance".
#pragma once

#include <string>
#include <vector>

int CalcTolerance(const std::vector<std::string>& args);
