/*
 * Loads a design file into the global State and supplies the error line, the trimming and the JSON
 * number form used with it. CalcLoadDesign reads, parses, resets, transfers and checks against the
 * model in that order, and the first failure ends it with a reason. It computes no results; the
 * caller does that.
 */
#include "app/calc_common.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/model_check.h"
#include "platform/files.h"

namespace {

// A design file is a few hundred bytes; anything this large is not one.
constexpr size_t LargestFile = 1 << 20;

// Reads the whole file as Open does (platform/files.h); reason says why not.
bool ReadWholeFile(const std::string& name, std::string& bytes, std::string& reason) {
    bool notRegular = false;
    const int error = ReadTextFile(name, bytes, notRegular);
    // The size is tested after the read, and exactly 1048576 bytes still pass.
    if (error == 0 && bytes.size() > LargestFile) {
        reason = "FILE IS TOO LARGE TO BE A DESIGN FILE";
        return false;
    }
    if (error == 0) return true;
    if (error == EISDIR) {
        reason = "IS A DIRECTORY";
    } else if (notRegular) {
        reason = "IS NOT A REGULAR FILE";
    } else {
        reason = error == ENOENT   ? "FILE NOT FOUND"
                 : error == EACCES ? "PERMISSION DENIED"
                                   : "CANNOT BE READ";
    }
    return false;
}

}  // namespace

int CalcFail(const std::string& subject, const std::string& reason) {
    std::fprintf(stderr, "korvane-calc: %s: %s\n", subject.c_str(), reason.c_str());
    return 1;
}

std::string CalcTrimmed(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = text.find_last_not_of(' ');
    // For "  AB " start is 2 and end is 3, so two characters are taken. Tabs are not trimmed.
    return text.substr(start, end - start + 1);
}

bool CalcLoadDesign(const std::string& name, std::string& reason) {
    std::string bytes;
    if (!ReadWholeFile(name, bytes, reason)) return false;
    DesignRecord design;
    if (!ReadDesignFile(bytes, design, reason)) return false;
    // Reached only once the bytes have parsed. A design that ModelProblem then refuses is already
    // in State.
    ResetState();
    DesignToState(design);
    reason = CalcTrimmed(ModelProblem());
    return reason.empty();
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    // Nine significant digits are enough to read the same float back.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}
