// The program-wide error handler and the rescue of the design in memory.
#pragma once

#include <string>

#include "platform/errors.h"

// Installed at start-up with InstallErrorHandler.
ErrorAction HandleError(int errorNumber);

// Writes the design in memory (when there is one) to RESCUE.KVN in the home
// directory (RESCUE2.KVN ... when that name is taken: no file is replaced), or
// in the system's temporary folder when that fails. Returns the
// Linux path written, or "" when there was nothing to write or it failed.
std::string WriteRescueFile();
