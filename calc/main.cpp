// korvane-calc: evaluates KORVANE design files from the command line. Its
// subcommands and options are the table of calc/commands.cpp.
#include "calc/arguments.h"
#include "calc/commands.h"

int main(int argc, char** argv) {
    return CalcMain(KorvaneCalc(), argc, argv);
}
