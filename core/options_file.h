// The options file KORVANE.OPT: 15 values, one per line, the last the engine
// model (0 induced EMF, 1 moment method). Pure functions over the options in
// State; LoadOptions and the dialog (app/options.h) do the I/O.
#pragma once

#include <string>

constexpr const char* OptionsFileName = "KORVANE.OPT";

// The defaults of the first 14 options: colours 15 1 1 1 7 14 2 14 2, mask
// "*.KVN", CGA, axis 7, plot 14, IBM printer. State.Model is left as it is
// (korvane-calc sets it from its command line); its default is InducedEmf.
void SetDefaultOptions();

// The file's bytes for the options in State (15 lines, CR LF). The mask is
// written in double quotes when its text alone would not read back as it is
// (empty, blanks at either end, a comma).
std::string WriteOptionsFile();

// True when the mask, written as WriteOptionsFile writes it, reads back as
// itself and as one item (a mask with a double quote and a comma does not).
bool OptionsFileHoldsMask(const std::string& mask);

// Reads the items of a file; returns false (State unchanged) when the file
// cannot be used: fewer than 14 items, a value that is not a number, a colour
// outside its range, a mask longer than 5 characters, a model other than 0 or
// 1. A file of 14 items (written before the model was an option) selects the
// induced-EMF model. reason names the problem.
bool ReadOptionsFile(const std::string& bytes, std::string& reason);
