// A refusal on the status line: the message, two beeps, and the message held
// long enough to be read before the next screen takes row 25 back.
#pragma once

#include <string>

void RefuseWithStatus(const std::string& message);
