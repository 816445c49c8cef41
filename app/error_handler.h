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
// start folder (RESCUE2.KVN ... RESCUE99.KVN when that name is taken, also
// when it is taken while the file is written: no file is ever replaced,
// platform/files.h PublishNewFile), or in the system's temporary folder when
// that fails, whole or not at all. Returns the Linux path written, or ""
// when there was nothing to write or it failed.
std::string WriteRescueFile();
// Prepares the same bytes and paths for the endings that cannot run program
// code (platform/lifecycle.h PrepareRescue); installed as the prepare hook.
void PrepareRescueFile();

// At the start: a rescue file (RESCUE*.KVN) in the start folder that is newer
// than the last start is named on the status line of the start-up screen and
// held there long enough to be read. The time of the last start is the
// modification time of the options file, which every start then sets to the
// time of this one (its content stays as it is); without an options file
// every rescue file there counts as new.
void AnnounceRescuedDesigns();
