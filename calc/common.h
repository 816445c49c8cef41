// What the subcommands of korvane-calc share: messages, loading a design file
// into State, and JSON numbers.
#pragma once

#include <cstdint>
#include <string>

// "korvane-calc: SUBJECT: REASON" on standard error; returns exit status 1.
int CalcFail(const std::string& subject, const std::string& reason);

// Reads the whole file NAME (at most largest bytes); false with reason
// ("FILE NOT FOUND", "IS A DIRECTORY", ...) when it cannot.
bool CalcReadFile(const std::string& name, std::uintmax_t largest, std::string& bytes,
                  std::string& reason);

// Reads the design file NAME whole, checks it and puts it into State (after a
// reset of the whole record), then checks that the design lies inside the
// model. Nothing is evaluated. False with reason set when any step fails.
bool CalcLoadDesign(const std::string& name, std::string& reason);

// A number for JSON: enough digits to give back the same 32-bit value, null
// for NaN and infinity.
std::string JsonNumber(float value);

// Text without its leading and trailing blanks.
std::string CalcTrimmed(const std::string& text);
