// What the subcommands of korvane-calc share: messages, loading a design file
// into State, numbers in and out, and the engine model's name.
#pragma once

#include <cstdint>
#include <string>

#include "core/design_state.h"

// "korvane-calc: SUBJECT: REASON" on standard error; returns exit status 1.
int CalcFail(const std::string& subject, const std::string& reason);

// Writes design with the results in State to the file out, dated today and
// put in place whole; 0, or (with the message "OUT: CANNOT BE WRITTEN")
// exit status 1.
int CalcWriteDesign(const std::string& out, const DesignRecord& design);

// Reads the whole file NAME (at most largest bytes); false with reason
// ("FILE NOT FOUND", "IS A DIRECTORY", ...) when it cannot.
bool CalcReadFile(const std::string& name, std::uintmax_t largest, std::string& bytes,
                  std::string& reason);

// Reads the design file NAME whole, checks it and puts it into State (after a
// reset of the whole record that keeps State.Model, the command line's), then
// checks that the design lies inside the model. Nothing is evaluated. False
// with reason set when any step fails.
bool CalcLoadDesign(const std::string& name, std::string& reason);

// A number for JSON: enough digits to give back the same 32-bit value, null
// for NaN and infinity.
std::string JsonNumber(float value);

// Text as a JSON string, quotes included: ", \ and control characters
// escaped.
std::string JsonString(const std::string& text);

// Text without its leading and trailing blanks.
std::string CalcTrimmed(const std::string& text);

// A whole word that is a finite number.
bool CalcNumber(const std::string& text, double& value);

// The engine model of State.Model as the JSON key "model" gives it ("emf",
// "mom"; the choices of --model), and as text says it ("induced-EMF",
// "moment-method").
std::string CalcModelName();
std::string CalcModelText();
// The last line of a plain-text result: "Model: moment-method" under the
// moment method, nothing under the default model, whose lines stay as they
// always were.
void CalcPrintModelLine();
