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

// True when the file is there but cannot be opened for reading (a folder of
// that name, or no permission to read it). Opening it would only give the
// error handler's "File not found" or "Permission denied", so callers check
// first and name the file and its problem themselves.
bool ExistsButUnreadable(const std::string& name);
