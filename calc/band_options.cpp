/*
 * Reads the options that several subcommands share out of parsed arguments, checks them, and
 * prints numbers for the tables. An option that was not given counts as success, and a refused
 * value comes back as false with a reason the caller can show. The band falls back on the design
 * in State, so a design must be loaded before the band is asked for.
 */
#include "calc/band_options.h"

#include <cmath>
#include <cstdio>

#include "core/design_state.h"

bool CalcWholeOption(const CalcArguments& arguments, const std::string& option, long low,
                     long high, long otherwise, long& value, std::string& reason) {
    value = otherwise;
    if (!CalcHas(arguments, option)) return true;
    const double number = CalcNumberOf(arguments, option, std::nan(""));
    // The comparisons are negated so that a NaN, which fails each of them, is refused as well.
    // With the range 0 to 2147483647, 1.5 passes both bounds but differs from its floor 1 and is
    // refused. Testing the range first also matters for the cast below, since converting a double
    // that does not fit a long is undefined.
    if (!(number >= static_cast<double>(low)) || !(number <= static_cast<double>(high)) ||
        number != std::floor(number)) {
        reason = option + " " + CalcTextOf(arguments, option) + ": give a whole number from " +
                 std::to_string(low) + " to " + std::to_string(high);
        return false;
    }
    value = static_cast<long>(number);
    return true;
}

bool CalcBandOption(const CalcArguments& arguments, BandGoals& goals, std::string& reason) {
    if (CalcHas(arguments, "--band")) return ParseBand(CalcTextOf(arguments, "--band"), goals, reason);
    // One frequency makes the band a single point, so every goal is scored at the design's own
    // frequency only.
    goals.Count = 1;
    goals.Frequencies[0] = State.Design.Frequency;
    return true;
}

bool CalcZ0Option(const CalcArguments& arguments, BandGoals& goals, std::string& reason) {
    if (!CalcHas(arguments, "--z0")) return true;
    return ParseZ0(CalcTextOf(arguments, "--z0"), goals.Z0, reason);
}

std::string CalcFixed(double value, int places) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", places, value);
    std::string shown = text;
    // With two places -0.001 prints as "-0.00"; nothing but "-", "0" and "." is in it, so the sign
    // goes. "-0.01" holds a 1 and keeps its sign.
    if (shown[0] == '-' && shown.find_first_not_of("-0.") == std::string::npos) shown.erase(0, 1);
    return shown;
}
