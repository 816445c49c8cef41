// Calculate / Overall: the sweep through the stored match, VSWR and matched
// gain over a frequency range.
#pragma once

#include <string>

// The status line of Overall without a match made since the last evaluation
// (every evaluation empties MatchType).
constexpr const char* NoMatchMessage = " NO MATCH SINCE THE LAST CALCULATION: MAKE ONE IN TOOLBOX / MATCH ";

// One frequency: the design evaluated at f and its impedance seen through the
// stored match of this kind (GAMMA, TEE or FOLDED) with its stub recomputed for
// f and the series capacitor fixed; vswr against target ohms and the matched
// gain in dB (the forward gain less the power reflected at the feed). False,
// with vswr and gain untouched, when the point has no value: outside the
// model at f, total reflection, an undefined reflection, or no power accepted.
bool MatchedSweepPoint(float f, const std::string& matchType, float target, float& vswr,
                       float& gain);

// Enters the plot screen and draws the whole matched sweep from..to: labels,
// axis texts, axes, ticks and the points (f from `from` by (to - from)/100 in
// single precision while f <= to). Frequency is restored afterwards. Returns
// the number of frequencies stepped through, 101 at most.
int DrawMatchedSweep(float from, float to, const std::string& matchType, float target);

// Calculate / Overall; does nothing without a design or a stored match.
void MatchedSweep();
