// korvane-calc pattern: the E- and H-plane patterns of a design file as CSV
// or JSON, or the plot screen as a PNG picture.
#pragma once

// korvane-calc pattern [--json | --png OUT.png --plot polar|linear
// [--plane E|H] [--cga]] FILE; args[0] is "pattern". Returns the exit status.
int CalcPattern(int argc, char** argv);
