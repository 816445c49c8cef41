// The subcommands of korvane-calc and the options every one of them takes:
// the one table the parser, the help and the running program read. A new
// subcommand is one row (calc/arguments.h CalcCommand) and its handler.
#pragma once

#include "calc/arguments.h"

const CalcProgram& KorvaneCalc();
