// Refusals on the status line: the message, two beeps, and the message held
// long enough to be read before the next screen takes row 25 back.
#pragma once

#include <string>

void RefuseWithStatus(const std::string& message);

// The refusal of a design the engine cannot evaluate (engine/model_check.h):
// true, after the message and two beeps, when the design in State lies outside
// the model; false, with nothing shown, when it can be evaluated.
bool RefuseOutsideModel();
