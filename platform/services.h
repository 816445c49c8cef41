// The machine's small services: the date and the time, a monotonic clock, the
// current folder and the files installed with the program. They call nothing
// else of the platform.
#pragma once

#include <string>

// "MM-DD-YYYY"
std::string DateText();
// "HH:MM:SS"
std::string TimeText();
// A monotonic clock in milliseconds, for pacing and timeouts.
long long MillisecondClock();
// The folder that is current, as a Linux path; otherwise when it cannot be
// named (it has been removed).
std::string CurrentFolder(const std::string& otherwise = "");

// The Linux path of a file installed with the program (the help file, the
// example designs): share/korvane/NAME beside the program's own bin/ folder,
// wherever the installation was put. "" when there is no such ordinary file
// (a program run from its build folder).
std::string InstalledDataFile(const std::string& name);
