// The rescue file prepared in advance for the endings that cannot run program
// code (a crash signal, an end signal not served in time). The rescue hook that
// runs at a safe point is in platform/ending.h.
#pragma once

#include <string>
#include <vector>

// The Linux paths to try in order, each the first name of a numbered series
// (platform/files.h PublishNewFile: a name taken by then is never replaced,
// the next one is used), and the bytes; nothing is prepared while bytes is
// empty.
void PrepareRescue(const std::vector<std::string>& paths, const std::string& bytes);
// A function that prepares the rescue from the design in memory. The keyboard
// runs it before it waits for a key and, at most every 100 ms, when it is
// polled, so that the prepared bytes follow every change of the design.
using RescuePrepareHook = void (*)();
void InstallRescuePrepareHook(RescuePrepareHook hook);
// Async-signal-safe: writes the prepared rescue whole (open, write, fsync,
// close, then a publication that never replaces a file); returns its path,
// or nullptr when none was written.
const char* WritePreparedRescue();

// ---- The platform's own ----

// Runs the rescue prepare hook (always, or when the last run is 100 ms old):
// the keyboard's key waits and polls.
void RefreshPreparedRescue(bool always);
