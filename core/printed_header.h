// The lines that head every printout of a design: the report and a plot.
#pragma once

#include <string>
#include <vector>

// File and date saved, title and source, comments (each when set), a blank
// line and the date and time of printing.
std::vector<std::string> PrintedHeaderLines();
