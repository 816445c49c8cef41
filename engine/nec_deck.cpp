/*
 * Turns the design in State into a NEC-2 input deck and picks the impedance and gains out of
 * NEC-2's printed output. PlanNecDeck chooses the segment counts and either refuses or describes
 * the deck; NecDeckText then writes the cards from that plan and from State together, so the
 * design must stay unchanged between the two calls. ReadNecResult uses neither and works on the
 * output text alone.
 */
#include "engine/nec_deck.h"

#include <cmath>
#include <cstdio>
#include <sstream>
#include <vector>

#include "core/design_state.h"

namespace {

constexpr double SpeedOfLight = 299.792458;  // metres times MHz

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// Stops at the first word that is not wholly a finite number, so a table row gives its leading
// columns and a heading gives an empty vector.
std::vector<double> LeadingNumbers(const std::string& line) {
    std::vector<double> numbers;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) break;
        numbers.push_back(value);
    }
    return numbers;
}

}  // namespace

int NecSegments(double length, double wavelength, int segmentFactor) {
    if (segmentFactor < 1) segmentFactor = 1;
    // A half-wave element at factor 1 gives exactly 21. The 1e-9 keeps a rounding error just above
    // 21 from being raised to 22 and then, by the odd rule, to 23.
    int segments = static_cast<int>(
        std::ceil(NecSegmentsPerHalfWave * segmentFactor * length / (wavelength / 2) - 1e-9));
    // An odd count puts a segment's centre at the middle of the wire, where the source of element
    // 2 is applied.
    if (segments % 2 == 0) ++segments;
    return segments < 3 ? 3 : segments;
}

NecDeckPlan PlanNecDeck(int segmentFactor) {
    NecDeckPlan plan;
    const int n = State.Design.ElementCount;
    // The source sits on element 2, so at least two are needed. The negated comparison also
    // refuses a NaN frequency.
    if (n < 2 || n > MaxElements || !(State.Design.Frequency > 0)) {
        plan.Refusal = "the design has no elements or no frequency";
        return plan;
    }
    if (segmentFactor < 1) segmentFactor = 1;
    const double wavelength = SpeedOfLight / static_cast<double>(State.Design.Frequency);
    double shortest = 1e300, densest = 0;
    for (int i = 1; i <= n; ++i) {
        const double length = State.Design.ElementLength[i];
        const double radius = State.Design.ElementDiameter[i] / 2.0;
        if (!(length > 0) || !(radius > 0)) {
            plan.Refusal = "element " + std::to_string(i) + " has no length or no diameter";
            return plan;
        }
        const int segments = NecSegments(length, wavelength, segmentFactor);
        plan.Segments[i] = segments;
        const double ratio = length / segments / radius;
        if (ratio < shortest) shortest = ratio;
        // The density after rounding up: an element 0.95 half waves long needs 19.95 segments,
        // gets 21 and so has about 22.1 per half wave.
        const double perHalfWave = segments * (wavelength / 2) / length;
        if (perHalfWave > densest) densest = perHalfWave;
    }
    plan.ShortestSegmentInRadii = shortest;
    plan.SegmentsPerHalfWave = densest;
    plan.ExtendedKernel = shortest < NecReducedKernelRadii;
    // The figures and notes are filled in even on this refusal; it is Refusal that makes
    // NecDeckText return no deck.
    if (shortest < NecExtendedKernelRadii) {
        plan.Refusal = "a segment would be " + Number(shortest) +
                       " radii long, shorter than the 2 radii NEC-2's thin-wire kernel allows";
    }
    plan.Notes = "segments per half wave " + Number(std::round(densest * 10) / 10) +
                 ", shortest segment " + Number(std::round(shortest * 10) / 10) + " radii";
    plan.Notes += plan.ExtendedKernel ? " (extended thin-wire kernel)\n" : "\n";
    plan.Notes += "front-to-back above about 25 dB is beyond what this segmentation resolves\n";
    return plan;
}

std::string NecDeckText(const NecDeckPlan& plan) {
    if (!plan.Refusal.empty()) return "";
    std::string deck;
    deck += "CM KORVANE design";
    if (State.Design.Title != "NONE") deck += ": " + State.Design.Title;
    deck += "\nCM " + std::to_string(State.Design.ElementCount) + " elements at " +
            Number(State.Design.Frequency) + " MHz; element 1 the reflector, element 2 driven\n";
    deck += "CM boom along +x from the reflector, elements along z, metres\n";
    std::istringstream notes(plan.Notes);
    // Each line of the notes needs its own CM, since a line break starts a new card.
    for (std::string line; std::getline(notes, line);) deck += "CM " + line + "\n";
    deck += "CE\n";
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        const double length = State.Design.ElementLength[i];
        const double x = State.Design.ElementSpacing[i];
        deck += "GW " + std::to_string(i) + " " + std::to_string(plan.Segments[i]) + " " +
                Number(x) + " 0 " + Number(-length / 2) + " " + Number(x) + " 0 " +
                Number(length / 2) + " " + Number(State.Design.ElementDiameter[i] / 2.0) + "\n";
    }
    deck += "GE 0\n";
    if (plan.ExtendedKernel) deck += "EK\n";
    // The EX card names the wire by its GW tag, which is the element number, and the middle
    // segment: 11 of 21, with ten on either side.
    deck += "EX 0 2 " + std::to_string((plan.Segments[2] + 1) / 2) + " 0 1 0\n";
    deck += "FR 0 1 0 0 " + Number(State.Design.Frequency) + " 0\n";
    // The first cut sweeps theta at phi 0, where the backward direction appears as theta 270. The
    // second sweeps phi at theta 90 and so prints the phi 180 row that ReadNecResult looks for.
    deck += "RP 0 361 1 1000 0 0 1 0\n";
    deck += "RP 0 1 361 1000 90 0 0 1\n";
    deck += "EN\n";
    return deck;
}

bool ReadNecResult(const std::string& output, NecResult& result, std::string& reason) {
    std::istringstream in(output);
    std::string line;
    bool inInput = false, inPattern = false, haveZin = false, haveFront = false, haveBack = false;
    while (std::getline(in, line)) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            inInput = true;
            inPattern = false;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            inPattern = true;
            inInput = false;
            continue;
        }
        const std::vector<double> v = LeadingNumbers(line);
        // The columns are tag, segment, then voltage, current and impedance as real and imaginary
        // pairs, which puts the impedance at 6 and 7.
        if (inInput && !haveZin && v.size() >= 8) {
            result.ZinReal = v[6];
            result.ZinImag = v[7];
            haveZin = true;
        }
        // Column 4 is the total gain, after theta, phi and the two polarised gains. The first
        // match in each direction is kept.
        if (inPattern && v.size() >= 5 && std::fabs(v[0] - 90) < 1e-6) {
            if (!haveFront && std::fabs(v[1]) < 1e-6) {
                result.ForwardDbi = v[4];
                haveFront = true;
            } else if (!haveBack && std::fabs(v[1] - 180) < 1e-6) {
                result.BackwardDbi = v[4];
                haveBack = true;
            }
        }
    }
    if (!haveZin) {
        reason = "no input impedance in the NEC-2 output";
        return false;
    }
    if (!haveFront || !haveBack) {
        reason = "no gain ahead and behind in the NEC-2 output";
        return false;
    }
    return true;
}
