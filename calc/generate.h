// korvane-calc generate: a starting design for a long Yagi by DL6WU's rules
// (tools/yagi_generator.h), evaluated and written to a design file.
// Its options are its row of calc/commands.cpp.
#pragma once

#include "calc/arguments.h"

int CalcGenerate(const CalcArguments& arguments);
