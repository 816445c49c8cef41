// korvane-calc FILE: the design's results, as Calculate / Basic gives them.
#pragma once

#include "calc/arguments.h"

// korvane-calc [--json] [--nec2c] FILE: frequency, element count, input
// impedance, gain and front-to-back ratio as text or one JSON object (with
// the currents), or with --nec2c beside nec2c's. Returns the exit status.
int CalcEvaluate(const CalcArguments& arguments);
