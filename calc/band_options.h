// What the band subcommands of korvane-calc (optimise, generate, tolerance)
// share: whole-number options, the band of the goals, numbers for the tables.
#pragma once

#include <string>

#include "calc/arguments.h"
#include "tools/band_goals.h"

// The Number option as a whole number from low to high, or otherwise when it
// is not given; false with reason ("--seed 1.5: give a whole number from 0 to
// 2147483647") when it is given and is not one.
bool CalcWholeOption(const CalcArguments& arguments, const std::string& option, long low,
                     long high, long otherwise, long& value, std::string& reason);

// The goals' band from --band, or else the one frequency of the design in
// State; false with reason when --band is not a band.
bool CalcBandOption(const CalcArguments& arguments, BandGoals& goals, std::string& reason);

// --z0 (default 50) into the goals; false with reason when it is no line
// impedance.
bool CalcZ0Option(const CalcArguments& arguments, BandGoals& goals, std::string& reason);

// A number with places places for the tables (finite values only reach here);
// a value that rounds to zero is shown without a sign.
std::string CalcFixed(double value, int places = 2);
