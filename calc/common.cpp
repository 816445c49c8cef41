/*
 * Reads files and standard input into memory, loads a design into the global State, writes one
 * back, and formats values for messages and JSON. A design passes from bytes to a parsed record,
 * then into State, and is last checked against the chosen model; each stage can stop the load with
 * a reason, which CalcFail can print while giving exit status 1. The functions that name the model
 * read State.Model, and the design writer takes its results from State, so State must already
 * match the design being written.
 */
#include "calc/common.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/model_check.h"
#include "platform/files.h"
#include "platform/services.h"

namespace {

// A design file is a few hundred bytes; anything this large is not one.
constexpr size_t LargestFile = 1 << 20;

// Reads the whole stream, at most largest bytes; reason says why not.
bool ReadWholeStream(std::istream& in, std::uintmax_t largest, std::string& bytes,
                     std::string& reason) {
    char buffer[4096];
    bytes.clear();
    // The last, short block makes read fail but still leaves a count, hence the second test. 5000
    // bytes arrive as 4096 and then 904; the next read yields 0 and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after every block, so an endless stream is given up at most one buffer past the
        // limit.
        if (bytes.size() > largest) {
            reason = "FILE IS TOO LARGE";
            return false;
        }
    }
    // Reaching the end also makes the stream fail; only bad() tells a real read error from it.
    if (in.bad()) {
        reason = "CANNOT BE READ";
        return false;
    }
    return true;
}

std::string ReasonOf(int error, bool notRegular) {
    // Tested first because a directory is not a regular file either, and would otherwise get the
    // vaguer text.
    if (error == EISDIR) return "IS A DIRECTORY";
    if (notRegular) return "IS NOT A REGULAR FILE";
    return error == ENOENT   ? "FILE NOT FOUND"
           : error == EACCES ? "PERMISSION DENIED"
                             : "CANNOT BE READ";
}

// Reads a design file as Open does (platform/files.h), "-" standard input;
// reason says why not.
bool ReadDesignBytes(const std::string& name, std::string& bytes, std::string& reason) {
    if (name == "-") {
        if (ReadWholeStream(std::cin, LargestFile, bytes, reason)) return true;
        // Compares with the exact text set by ReadWholeStream; if that wording changes, this line
        // must change with it.
        if (reason == "FILE IS TOO LARGE") reason += " TO BE A DESIGN FILE";
        return false;
    }
    bool notRegular = false;
    const int error = ReadTextFile(name, bytes, notRegular);
    if (error == 0 && bytes.size() > LargestFile) {
        reason = "FILE IS TOO LARGE TO BE A DESIGN FILE";
        return false;
    }
    if (error == 0) return true;
    reason = ReasonOf(error, notRegular);
    return false;
}

}  // namespace

bool CalcReadFile(const std::string& name, std::uintmax_t largest, std::string& bytes,
                  std::string& reason) {
    if (name == "-") return ReadWholeStream(std::cin, largest, bytes, reason);
    bool notRegular = false;
    const int error = ReadRegularFile(name, bytes, notRegular);
    if (error != 0) {
        reason = ReasonOf(error, notRegular);
        return false;
    }
    if (bytes.size() > largest) {
        reason = "FILE IS TOO LARGE";
        return false;
    }
    return true;
}

int CalcFail(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "korvane-calc: %s: %s\n", subject.c_str(), reason.c_str());
    return 1;
}

std::string CalcTrimmed(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(' ');
    return text.substr(start, end - start + 1);
}

bool CalcLoadDesign(const std::string& name, std::string& reason) {
    std::string bytes;
    if (!ReadDesignBytes(name, bytes, reason)) return false;
    DesignFileRecord read;
    if (!ReadDesignFile(bytes, read, reason)) return false;
    // Kept across ResetState so that the model chosen on the command line survives, and restored
    // before ModelProblem is asked.
    const EngineModel model = State.Model;
    ResetState();
    State.Model = model;
    State.Design = read.Design;
    State.Results = read.Results;
    // A blank answer means the model accepts the design. When it does not, State already holds the
    // refused design, whereas a file that could not be read or parsed fails before State is
    // touched here.
    reason = CalcTrimmed(ModelProblem());
    return reason.empty();
}

std::string JsonNumber(float value) {
    // JSON has no way to write infinity or NaN, so both become null.
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Nine significant digits are enough to read back exactly the same float.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned char>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

bool CalcNumber(const std::string& text, double& value) {
    // Without this an empty text would pass as 0, since strtod stops at its start, which is also
    // its end.
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "12x" is refused, and so is "1e999", which overflows to
    // infinity. value is overwritten even when the answer is false.
    return end == text.c_str() + text.size() && std::isfinite(value);
}

std::string CalcModelName() {
    return State.Model == EngineModel::MomentMethod ? "mom" : "emf";
}

std::string CalcModelText() {
    return State.Model == EngineModel::MomentMethod ? "moment-method" : "induced-EMF";
}

void CalcPrintModelLine() {
    if (State.Model != EngineModel::InducedEmf) std::printf("Model: %s\n", CalcModelText().c_str());
}

int CalcWriteDesign(const std::string& out, const DesignRecord& design) {
    DesignFileRecord record;
    record.Design = design;
    // The date goes into the record's copy, so the caller's design keeps its own LastSaved.
    record.Design.LastSaved = DateText();
    record.Results = State.Results;
    if (ReplaceFileWhole(out, WriteDesignFile(record)) != 0)
        return CalcFail(out, "CANNOT BE WRITTEN");
    return 0;
}
