#include "app/calc_common.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/model_check.h"

namespace {

// A design file is a few hundred bytes; anything this large is not one.
constexpr std::uintmax_t LargestFile = 1 << 20;

}  // namespace

bool CalcReadFile(const std::string& name, std::uintmax_t largest, std::string& bytes,
                  std::string& reason) {
    std::error_code error;
    if (std::filesystem::is_directory(name, error)) {
        reason = "IS A DIRECTORY";
        return false;
    }
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        reason = errno == ENOENT   ? "FILE NOT FOUND"
                 : errno == EACCES ? "PERMISSION DENIED"
                                   : "CANNOT BE OPENED";
        return false;
    }
    char buffer[4096];
    bytes.clear();
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, static_cast<size_t>(in.gcount()));
        if (bytes.size() > largest) {
            reason = "FILE IS TOO LARGE";
            return false;
        }
    }
    if (in.bad()) {
        reason = "CANNOT BE READ";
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
    if (!CalcReadFile(name, LargestFile, bytes, reason)) {
        if (reason == "FILE IS TOO LARGE") reason += " TO BE A DESIGN FILE";
        return false;
    }
    DesignRecord design;
    if (!ReadDesignFile(bytes, design, reason)) return false;
    ResetState();
    DesignToState(design);
    reason = CalcTrimmed(ModelProblem());
    return reason.empty();
}

std::string JsonNumber(float value) {
    if (!std::isfinite(value)) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}
