// korvane-calc's NEC-2 commands: the design as a NEC-2 card deck, and the
// design evaluated by nec2c (a moment-method engine) beside KORVANE's own
// figures.
#pragma once

#include <string>

#include "calc/arguments.h"
#include "engine/nec_deck.h"

// The card deck of the design in State (engine/nec_deck.h: one GW wire per
// element along z at x = its position, the extended thin-wire kernel where a
// segment is under 8 radii, the source on the centre segment of element 2,
// RP cards for the E plane (x-z) and the H plane (x-y)); "" when no sound
// deck can be made (NecDeckPlan's refusal says why).
std::string NecDeck();
// Runs nec2c on NecDeck() in a temporary folder of its own (removed after).
// False with reason when the design makes no sound deck, or nec2c is not
// installed, fails or prints no answer.
bool RunNec2c(NecResult& figures, std::string& reason);

// korvane-calc nec FILE: the deck on standard output. Returns the exit status.
int CalcNecDeck(const CalcArguments& arguments);
// korvane-calc --nec2c [--json] FILE: KORVANE and NEC-2 side by side.
int CalcCompareNec2c(const std::string& file, bool json);
