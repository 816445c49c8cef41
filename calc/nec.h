// korvane-calc's NEC-2 commands: the design as a NEC-2 card deck, and the
// design evaluated by nec2c (a moment-method engine) beside KORVANE's own
// figures.
#pragma once

#include <string>

#include "calc/arguments.h"

// What a NEC-2 run gives for the design: the input impedance at the source,
// and the total power gain (dBi) straight ahead (+x) and straight behind.
struct NecFigures {
    double ZinReal = 0, ZinImag = 0;
    double ForwardDbi = 0, BackwardDbi = 0;
};

// Segments of a wire of this length at this wavelength: odd, at least 21
// per half wavelength of wire, never fewer than 3.
int NecSegments(double length, double wavelength);
// The card deck of the design in State: one GW wire per element along z at
// x = its position, the source on the centre segment of element 2, FR at the
// design's frequency, RP cards for the E plane (x-z) and the H plane (x-y).
std::string NecDeck();
// Reads the input impedance and the gains at theta 90, phi 0 and phi 180
// from nec2c's printed output. False with reason when they are not there.
bool ReadNecOutput(const std::string& output, NecFigures& figures, std::string& reason);
// Runs nec2c on NecDeck() in a temporary folder of its own (removed after).
// False with reason when nec2c is not installed, fails or prints no answer.
bool RunNec2c(NecFigures& figures, std::string& reason);

// korvane-calc nec FILE: the deck on standard output. Returns the exit status.
int CalcNecDeck(const CalcArguments& arguments);
// korvane-calc --nec2c [--json] FILE: KORVANE and NEC-2 side by side.
int CalcCompareNec2c(const std::string& file, bool json);
