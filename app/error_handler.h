// The program-wide error handler and the rescue of the design in memory.
#pragma once

#include <string>

#include "platform/errors.h"

// Installed at start-up with InstallErrorHandler.
ErrorAction HandleError(int errorNumber);

// The rescue file's name, in the home directory: a design file that the
// default mask lists.
constexpr const char* RescueFileName = "RESCUE.KVN";

// Writes the design in memory (when there is one) to the rescue file in the
// home directory (RESCUE2.KVN ... when that name is taken: no file is
// replaced), or in the system's temporary folder when that fails, whole or not
// at all (the platform's file writer). Returns the Linux path written, or ""
// when there was nothing to write or it failed.
std::string WriteRescueFile();
// Prepares the same bytes and paths for the endings that cannot run program
// code (platform/system.h PrepareRescue); installed as the prepare hook.
void PrepareRescueFile();
