// The design file: written byte for byte, read by the sequential input rules.
// Reading goes into a separate record, checked whole, so a broken file never
// touches the design in memory.
#pragma once

#include <cstdint>
#include <string>

#include "core/design_state.h"

constexpr const char* DesignFileId = "QZ5ORB KORVANE FILE";

struct DesignRecord {
    std::string Title = "NONE", LastSaved = "NONE", Source = "NONE", Comments = "NONE";
    float Gain = 0, FrontToBack = 0, ZinReal = 0, ZinImag = 0;
    int16_t ElementCount = 0;
    float ElementLength[MaxElements + 1] = {};
    float ElementSpacing[MaxElements + 1] = {};
    float ElementDiameter[MaxElements + 1] = {};
    float Frequency = 0;
};

// The design part of State as a record, and back (DesignToState resets the
// element slots above the count to 0 and leaves FileName and MatchType alone).
DesignRecord DesignFromState();
void DesignToState(const DesignRecord& design);

// The file's bytes: 11 + N lines, CR LF.
std::string WriteDesignFile(const DesignRecord& design);

// True when the first six characters of the first line are "QZ5ORB".
bool IsDesignFile(const std::string& bytes);

// What the program's own commands can give a design: the editor's lengths,
// positions and diameters of 0 to 100 m, and frequencies of 1 MHz to the
// 2000 MHz the scaling tool allows (the editor's limit is 1400).
constexpr float MaxDimension = 100;
constexpr float MinFrequency = 1;
constexpr float MaxFrequency = 2000;

// Reads a whole file (identification included). On failure returns false and
// reason names the problem (e.g. "FILE ENDS EARLY", "ELEMENT COUNT 25 IS OUT OF RANGE",
// "ITEM 7 IS NOT A NUMBER", "ELEMENT 2 LENGTH IS OUT OF RANGE"); out is then
// unspecified. Every value is finite; the element values lie within 0 to
// MaxDimension and the frequency is 0 (never entered) or within MinFrequency
// to MaxFrequency.
bool ReadDesignFile(const std::string& bytes, DesignRecord& out, std::string& reason);
