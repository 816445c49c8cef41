/*
 * Turns the argument texts of the band subcommands into checked values and formats figures for
 * their tables; each parser returns false and leaves its output value as it was when it refuses a
 * text.
 */
#include "app/calc_band_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>

bool CalcTakeValue(const std::vector<std::string>& args, size_t& a, std::string& value,
                   std::string& reason) {
    if (a + 1 >= args.size()) {
        reason = args[a] + " needs a value";
        return false;
    }
    // The index moves onto the value, so the caller's own ++a then steps past it. The value may
    // begin with a dash.
    value = args[++a];
    return true;
}

bool CalcWhole(const std::string& text, long low, long high, long& value) {
    if (text.empty()) return false;
    long v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The end test refuses trailing text: "12x" gives 12 but stops before the x.
    if (error != std::errc() || end != text.data() + text.size() || v < low || v > high) {
        return false;
    }
    value = v;
    return true;
}

bool CalcParseModel(const std::string& text, EngineModel& model, std::string& reason) {
    if (text == "emf") {
        model = EngineModel::InducedEmf;
    } else if (text == "mom") {
        model = EngineModel::MomentMethod;
    } else {
        reason = "--model \"" + text + "\": give emf or mom";
        return false;
    }
    return true;
}

const char* CalcModelKey(EngineModel model) {
    return model == EngineModel::MomentMethod ? "mom" : "emf";
}

const char* CalcModelName(EngineModel model) {
    return model == EngineModel::MomentMethod ? "moment method" : "induced EMF";
}

std::string CalcFixed(double value, int places) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    // With two places, -0.004 prints as "-0.00" and leaves as "0.00", while -0.01 keeps its sign.
    std::string shown = text;
    // A value that rounds to zero is shown without a sign.
    if (shown[0] == '-' && shown.find_first_not_of("-0.") == std::string::npos) shown.erase(0, 1);
    return shown;
}
