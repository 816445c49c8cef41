// korvane-calc match: the gamma, tee or folded-dipole match of a design, and
// with a range the matched sweep's VSWR and matched gain.
#pragma once

// argv holds the words after "match"; returns the exit status.
int CalcMatch(int argc, char** argv);
