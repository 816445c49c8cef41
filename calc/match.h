// korvane-calc match: the gamma, tee or folded-dipole match of a design, and
// with a range the matched sweep's VSWR and matched gain.
#pragma once

#include "calc/arguments.h"

// korvane-calc match gamma|tee|folded FILE ...; returns the exit status.
int CalcMatch(const CalcArguments& arguments);
