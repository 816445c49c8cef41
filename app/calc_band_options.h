// What the band subcommands of korvane-calc (optimise, generate, tolerance)
// share in reading their arguments: option values, numbers, the model.
#pragma once

#include <string>
#include <vector>

#include "app/calc_sweep.h"
#include "core/design_state.h"

// The value after option args[a] (a then points at it); false with reason
// when there is none.
bool CalcTakeValue(const std::vector<std::string>& args, size_t& a, std::string& value,
                   std::string& reason);
// A whole text as a whole number from low to high (numbers: CalcNumber of
// app/calc_sweep.h).
bool CalcWhole(const std::string& text, long low, long high, long& value);
// "emf" or "mom".
bool CalcParseModel(const std::string& text, EngineModel& model, std::string& reason);
// "emf" or "mom", and the name for the tables ("induced EMF", "moment method").
const char* CalcModelKey(EngineModel model);
const char* CalcModelName(EngineModel model);
// A number with two places for the tables (finite values only reach here).
std::string CalcFixed(double value, int places = 2);
