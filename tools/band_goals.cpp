/*
 * Turns the written goals of a band search into checked values, evaluates the design at each band
 * frequency and reduces the figures to a score that can be ranked. The parsers return false with a
 * reason, and they store goals only after every check has passed. EvaluateBand works on the global
 * State, changing its frequency point by point, and fills a BandFigures that ScoreBand then reads
 * without touching State. GoalsNeedSideLobes tells whether EvaluateBand must be asked for the
 * side-lobe scan before such a requirement can be scored. BetterScore finally orders two scores.
 */
#include "tools/band_goals.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/text_parts.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "engine/side_lobes.h"
#include "tools/line_reflection.h"

namespace {

// The SWR given for a reflection of magnitude 1 or more.
constexpr double UndefinedSwr = 1e9;

// Drops the character wherever it stands, so with blanks removed "1 44.5" reads as 144.5.
std::string Without(const std::string& text, char drop) {
    std::string out;
    for (char c : text) {
        if (c != drop) out += c;
    }
    return out;
}

// A whole text as a finite number.
bool Number(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars takes no leading plus sign, so it is stepped over first.
    if (*first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    // Requiring the end of the text refuses "14.2MHz", and the finite test refuses "inf" and
    // "nan", which std::from_chars accepts.
    return error == std::errc() && end == last && std::isfinite(value);
}

bool WholeNumber(const std::string& text, int& value) {
    // Six characters hold at most 999999, well inside an int. A minus sign still passes, so
    // callers check the lower bound themselves.
    if (text.empty() || text.size() > 6) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string Shown(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

}  // namespace

// These names must match the ones ParseRequire looks up, since the goals are written with them. A
// value outside the enumeration gives "?".
const char* BandFigureName(BandFigure figure) {
    switch (figure) {
    case BandFigure::Gain: return "gain";
    case BandFigure::FrontToBack: return "fb";
    case BandFigure::Swr: return "swr";
    case BandFigure::SideLobes: return "sidelobes";
    case BandFigure::Reactance: return "x";
    }
    return "?";
}

bool ParseBand(const std::string& text, BandGoals& goals, std::string& reason) {
    const std::vector<std::string> parts = TextParts(Without(text, ' '), ':');
    // The reason starts with the text as entered; each failure below adds its cause, and success
    // clears it again.
    reason = "band \"" + text + "\": ";
    double from = 0, to = 0;
    int count = 1;
    if (parts.size() == 1) {
        if (!Number(parts[0], from)) {
            reason += "give F1:F2:K (MHz, MHz, number of frequencies) or one frequency";
            return false;
        }
        to = from;
    } else if (parts.size() == 3) {
        if (!Number(parts[0], from) || !Number(parts[1], to)) {
            reason += "F1 and F2 must be numbers (MHz)";
            return false;
        }
        if (!WholeNumber(parts[2], count) || count < 1 || count > MaxBandPoints) {
            reason += "K must be a whole number from 1 to " + std::to_string(MaxBandPoints);
            return false;
        }
    } else {
        reason += "give F1:F2:K (MHz, MHz, number of frequencies) or one frequency";
        return false;
    }
    if (from < MinFrequency || from > MaxFrequency || to < MinFrequency ||
        to > MaxFrequency) {
        reason += "frequencies must lie from " + Shown(MinFrequency) + " to " +
                  Shown(MaxFrequency) + " MHz";
        return false;
    }
    if (to < from) {
        reason += "F2 must not be below F1";
        return false;
    }
    if (count == 1 && to != from) {
        reason += "one frequency (K = 1) needs F1 = F2";
        return false;
    }
    // With K above 1 this would evaluate the same frequency several times over.
    if (count > 1 && to == from) {
        reason += "F1 = F2 gives one frequency: K must be 1";
        return false;
    }
    goals.Count = count;
    for (int p = 0; p < count; ++p) {
        // The first point is F1 and the last F2: 144:146:5 gives 144, 144.5, 145, 145.5 and 146. A
        // single point takes F1 directly, because count - 1 would divide by zero.
        goals.Frequencies[p] = count == 1 ? from : from + (to - from) * p / (count - 1);
    }
    reason.clear();
    return true;
}

// Only figures where larger is better can be maximised, because BetterScore prefers the larger
// objective. Blanks are not removed here, and reason is left as it was on success.
bool ParseMaximise(const std::string& text, BandFigure& figure, std::string& reason) {
    if (text == "gain") {
        figure = BandFigure::Gain;
    } else if (text == "fb") {
        figure = BandFigure::FrontToBack;
    } else {
        reason = "maximise \"" + text + "\": give gain or fb";
        return false;
    }
    return true;
}

bool ParseRequire(const std::string& text, BandRequire& require, std::string& reason) {
    const std::string t = Without(text, ' ');
    reason = "require \"" + text + "\": ";
    // Splits at the operator: "swr<=1.5" has it at index 3, which leaves "swr" before it and "1.5"
    // two characters further on. A lone "<" or "=" is not recognised.
    size_t op = t.find("<=");
    bool atMost = true;
    if (op == std::string::npos) {
        op = t.find(">=");
        atMost = false;
    }
    if (op == std::string::npos) {
        reason += "give FIGURE<=VALUE or FIGURE>=VALUE (swr<=, fb>=, gain>=, sidelobes<=, x<=)";
        return false;
    }
    const std::string name = t.substr(0, op);
    const std::string value = t.substr(op + 2);
    struct Known {
        const char* Name;
        BandFigure Figure;
        bool AtMost;
    };
    // Each figure has one permitted direction, the one that agrees with WorstOf: it returns the
    // smallest gain, so a lower bound on that holds for the whole band, while an upper bound would
    // not.
    static const Known known[] = {
        {"gain", BandFigure::Gain, false},     {"fb", BandFigure::FrontToBack, false},
        {"swr", BandFigure::Swr, true},        {"sidelobes", BandFigure::SideLobes, true},
        {"x", BandFigure::Reactance, true},
    };
    const Known* found = nullptr;
    for (const Known& k : known) {
        if (name == k.Name) found = &k;
    }
    if (!found) {
        reason += "unknown figure \"" + name + "\" (gain, fb, swr, sidelobes, x)";
        return false;
    }
    if (found->AtMost != atMost) {
        reason += std::string(found->Name) + " takes " + (found->AtMost ? "<=" : ">=");
        return false;
    }
    double limit = 0;
    if (!Number(value, limit)) {
        reason += "the limit must be a number";
        return false;
    }
    // This and the next two checks refuse limits that lie outside the figure's own range.
    if (found->Figure == BandFigure::Swr && limit < 1) {
        reason += "an SWR is never below 1";
        return false;
    }
    if (found->Figure == BandFigure::Reactance && limit < 0) {
        reason += "|reactance| is never below 0";
        return false;
    }
    if (found->Figure == BandFigure::SideLobes && limit > 0) {
        reason += "side lobes are given in dB below the forward lobe: the limit must not be above 0";
        return false;
    }
    require.Figure = found->Figure;
    require.AtMost = atMost;
    require.Limit = limit;
    // Stored without blanks, so "swr <= 1.5" is kept as "swr<=1.5".
    require.Text = t;
    reason.clear();
    return true;
}

bool ParseZ0(const std::string& text, double& z0, std::string& reason) {
    double value = 0;
    // Blanks are not removed here, so " 50" is refused. On failure z0 keeps its old value.
    if (!Number(text, value) || !(value > 0) || value > 1000) {
        reason = "z0 \"" + text + "\": give a line impedance above 0 and at most 1000 ohms";
        return false;
    }
    z0 = value;
    return true;
}

bool ParseVary(const std::string& text, int count, bool freeBoom,
               std::vector<BandVariable>& variables, std::string& reason) {
    const std::string t = Without(text, ' ');
    // Indexed by element number from 1, so count must not exceed MaxElements. Marking flags
    // instead of appending to the list is what drops duplicates and puts the result in order.
    bool lengths[MaxElements + 1] = {}, positions[MaxElements + 1] = {};
    // The last element's position is the boom length, so without freeBoom a design of 10 elements
    // varies positions 2 to 9.
    const int lastPosition = freeBoom ? count : count - 1;
    auto fail = [&](const std::string& why) {
        reason = "vary \"" + text + "\": " + why;
        return false;
    };
    if (t.empty()) return fail("give lengths, positions, all or a list such as L2-L10,S3-S10");
    for (const std::string& item : TextParts(t, ',')) {
        if (item == "lengths" || item == "all") {
            for (int i = 1; i <= count; ++i) lengths[i] = true;
        }
        if (item == "positions" || item == "all") {
            for (int i = 2; i <= lastPosition; ++i) positions[i] = true;
        }
        if (item != "lengths" && item != "positions" && item != "all") {
            // L3, S4, L2-L10, S3-S10.
            const size_t dash = item.find('-');
            const std::string first = item.substr(0, dash);
            // A single item is treated as a range of one: "L3" becomes L3 to L3.
            const std::string last = dash == std::string::npos ? first : item.substr(dash + 1);
            auto element = [&](const std::string& part, char& letter, int& e) {
                if (part.size() < 2) return false;
                // Lower-case letters are accepted. The cast is needed because std::toupper is
                // undefined for negative char values.
                letter = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
                return (letter == 'L' || letter == 'S') && WholeNumber(part.substr(1), e);
            };
            char letterA = 0, letterB = 0;
            int a = 0, b = 0;
            if (!element(first, letterA, a) || !element(last, letterB, b)) {
                return fail("\"" + item + "\" is not lengths, positions, all, Ln, Sn or a range Ln-Lm");
            }
            if (letterA != letterB) return fail("\"" + item + "\" mixes lengths and positions");
            if (a > b) return fail("\"" + item + "\" runs backwards");
            if (a < 1 || b > count) {
                return fail("\"" + item + "\": the design has elements 1 to " +
                            std::to_string(count));
            }
            // An explicit range that touches a fixed position is refused as a whole, not
            // shortened: S3-S10 on 10 elements fails without freeBoom, whereas "positions" simply
            // leaves out the fixed ends.
            for (int e = a; e <= b; ++e) {
                if (letterA == 'L') {
                    lengths[e] = true;
                    continue;
                }
                if (e == 1) return fail("the reflector's position (S1) is fixed");
                if (e == count && !freeBoom) {
                    return fail("S" + std::to_string(count) +
                                " is the boom length, fixed unless --free-boom is given");
                }
                positions[e] = true;
            }
        }
    }
    // The caller's list is untouched by the failures above, but is already empty if nothing was
    // marked.
    variables.clear();
    for (int i = 1; i <= count; ++i) {
        if (lengths[i]) variables.push_back({'L', i});
    }
    for (int i = 1; i <= count; ++i) {
        if (positions[i]) variables.push_back({'S', i});
    }
    // Reached, for example, by "positions" on a 2-element design with a fixed boom, where no
    // position is free.
    if (variables.empty()) return fail("nothing to vary");
    reason.clear();
    return true;
}

double SwrOf(double r, double x, double z0) {
    double re = 0, im = 0, swr = 0;
    if (!LineReflection(r, x, z0, re, im, swr)) return UndefinedSwr;
    // Caps very large values. A NaN fails the comparison and gets the cap too, so it never reaches
    // the scoring.
    return swr < UndefinedSwr ? swr : UndefinedSwr;
}

bool GoalsNeedSideLobes(const BandGoals& goals) {
    for (const BandRequire& r : goals.Requires) {
        if (r.Figure == BandFigure::SideLobes) return true;
    }
    return false;
}

bool EvaluateBand(const BandGoals& goals, bool sideLobes, BandFigures& figures) {
    // Saved because the loop overwrites the design's frequency at each point that it evaluates.
    const float designFrequency = State.Design.Frequency;
    figures.Count = goals.Count;
    bool valid = true;
    for (int p = 0; p < goals.Count; ++p) {
        BandPoint& point = figures.Points[p];
        point = BandPoint();
        point.Frequency = goals.Frequencies[p];
        // After the first refusal the remaining points are only reset and given their frequency.
        // They stay invalid, nothing more is calculated, and no figures from an earlier call
        // survive.
        if (!valid) continue;
        State.Design.Frequency = static_cast<float>(goals.Frequencies[p]);
        // Tested after the new frequency is set and before the calculation, so a design outside
        // the model at this point is never calculated.
        if (!ModelProblem().empty()) {
            valid = false;
            continue;
        }
        CalculateDesign();
        if (!EvaluationProblem().empty()) {
            valid = false;
            continue;
        }
        point.Valid = true;
        point.Gain = State.Results.Gain;
        point.FrontToBack = State.Results.FrontToBack;
        point.ZinReal = State.Results.ZinReal;
        point.ZinImag = State.Results.ZinImag;
        point.Swr = SwrOf(point.ZinReal, point.ZinImag, goals.Z0);
        // Without the scan SideLobe stays 0, which a limit of -15 would count as missed by 15 dB.
        if (sideLobes) {
            float worst = 0;
            SideLobeScan(Plane::E, worst);
            // The sign is turned so that larger is worse: a scan value of 15 becomes -15.
            point.SideLobe = -static_cast<double>(worst);
        }
        // A figure that is not finite would upset the comparisons in WorstOf, so the point is
        // refused. So is one with a resistance of, say, 3 ohms, however good its gain.
        if (!std::isfinite(point.Gain) || !std::isfinite(point.FrontToBack) ||
            !std::isfinite(point.ZinReal) || !std::isfinite(point.ZinImag) ||
            !std::isfinite(point.SideLobe) || point.ZinReal < MinBandResistance) {
            point.Valid = false;
            valid = false;
        }
    }
    // Reached on every path, because refusals continue the loop and do not return from it.
    State.Design.Frequency = designFrequency;
    return valid;
}

// Does not look at Valid, so the caller must check the points first, as ScoreBand does. An empty
// band gives 0.
double WorstOf(const BandFigures& figures, BandFigure figure) {
    double worst = 0;
    for (int p = 0; p < figures.Count; ++p) {
        const BandPoint& point = figures.Points[p];
        double value = 0;
        bool smallest = false;
        switch (figure) {
        case BandFigure::Gain: value = point.Gain; smallest = true; break;
        case BandFigure::FrontToBack: value = point.FrontToBack; smallest = true; break;
        case BandFigure::Swr: value = point.Swr; break;
        case BandFigure::SideLobes: value = point.SideLobe; break;
        // The size counts, not the sign: reactances of -12 and 8 ohms give a worst value of 12.
        case BandFigure::Reactance: value = std::fabs(point.ZinImag); break;
        }
        // The first point always sets the start value. Beginning from 0 would hide side lobes,
        // which are negative: -18 and -15 must give -15.
        if (p == 0 || (smallest ? value < worst : value > worst)) worst = value;
    }
    return worst;
}

// Makes unlike units addable: an SWR 0.3 too high counts 0.3 * 10 = 3, a reactance 10 ohms too
// high 10 * 0.2 = 2, together a violation of 5.
double ExcessWeight(BandFigure figure) {
    switch (figure) {
    case BandFigure::Swr: return 10;         // 0.1 of SWR
    case BandFigure::Reactance: return 0.2;  // 5 ohms
    default: return 1;                       // dB
    }
}

BandScore ScoreBand(const BandGoals& goals, const BandFigures& figures) {
    BandScore score;
    // Keeps the index inside Excess; requirements beyond MaxRequires take no part in the score.
    score.RequireCount = static_cast<int>(std::min<size_t>(goals.Requires.size(), MaxRequires));
    bool valid = figures.Count > 0;
    for (int p = 0; p < figures.Count; ++p) valid = valid && figures.Points[p].Valid;
    // A refused score keeps a violation of 0, the same as a perfect one, so Valid must be looked
    // at before the other fields.
    if (!valid) return score;
    score.Valid = true;
    score.Objective = WorstOf(figures, goals.Maximise);
    for (int j = 0; j < score.RequireCount; ++j) {
        const BandRequire& r = goals.Requires[j];
        const double worst = WorstOf(figures, r.Figure);
        // Positive means missed in either direction: fb>=20 with a worst value of 18 gives 2, and
        // swr<=1.5 with 1.3 gives -0.2.
        const double excess = r.AtMost ? worst - r.Limit : r.Limit - worst;
        score.Excess[j] = excess;
        // Only misses are added, so a wide margin on one requirement cannot pay for a miss on
        // another.
        if (excess > 0) score.Violation += excess * ExcessWeight(r.Figure);
    }
    return score;
}

// The order is strict: of two equal or two refused scores neither is better, so a search that
// replaces its best only on true keeps the one it has. A violation of 0.2 with objective 9 beats
// 0.5 with objective 12.
bool BetterScore(const BandScore& a, const BandScore& b) {
    if (a.Valid != b.Valid) return a.Valid;
    if (!a.Valid) return false;
    if (a.Violation != b.Violation) return a.Violation < b.Violation;
    return a.Objective > b.Objective;
}
