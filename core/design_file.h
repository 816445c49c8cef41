// The design file: written byte for byte, read by the sequential input rules.
// Reading goes into a separate record, checked whole, so a broken file never
// touches the design in memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/design_limits.h"
#include "core/design_state.h"

constexpr const char* DesignFileId = "QZ5ORB KORVANE FILE";

// What a design file holds: the design and the results stored with it.
// Loading a file is State.Design = record.Design; State.Results = record.Results.
struct DesignFileRecord {
    DesignRecord Design;
    ResultsRecord Results;
};

// The file's bytes: 11 + N lines, CR LF.
std::string WriteDesignFile(const DesignFileRecord& record);

// True when the first six characters of the first line are "QZ5ORB".
bool IsDesignFile(const std::string& bytes);

// Reads a whole file (identification included). On failure returns false and
// reason names the problem (e.g. "FILE ENDS EARLY", "ELEMENT COUNT 25 IS OUT OF RANGE",
// "ITEM 7 IS NOT A NUMBER", "ELEMENT 2 LENGTH IS OUT OF RANGE"); out is then
// unspecified. Every value is finite; the element values lie within
// MinDimension to MaxDimension and the frequency is 0 (never entered) or
// within MinFrequency to MaxFrequency (core/design_limits.h). ElementCount is in 0..24 and every slot above it 0.
bool ReadDesignFile(const std::string& bytes, DesignFileRecord& out, std::string& reason);
