// The user's options: loaded once at start-up, changed in the options dialog.
#pragma once

#include <string>

void LoadOptions();
void OptionsDialog();

// The name to open for a file of the home directory (KORVANE.OPT, KORVANE.HLP).
// HomeDir is a DOS name, and a DOS alias of a long folder name may come to
// mean another folder when the names beside it change; while HomeDir is the
// one LoadOptions built, the file is named by the start folder's Linux path.
std::string HomeFile(const std::string& fileName);
