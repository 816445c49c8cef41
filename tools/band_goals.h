// Goals over a band: the frequencies at which a design is scored, the figure
// maximised (its worst value over the band), the requirements every band
// frequency must meet, and the element lengths and positions a search may vary.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/design_file.h"
#include "core/design_limits.h"
#include "core/design_state.h"

// A design whose input resistance falls below this (ohms) at a band
// frequency counts as refused: as the resistance goes to nothing the gain the
// model gives runs away (a superdirective array no one can feed), and a
// search maximising gain would chase it.
constexpr double MinBandResistance = 5;

// At most this many band frequencies.
constexpr int MaxBandPoints = 101;

enum class BandFigure : int16_t { Gain, FrontToBack, Swr, SideLobes, Reactance };

// The figure's name in goals ("gain", "fb", "swr", "sidelobes", "x").
const char* BandFigureName(BandFigure figure);

// One requirement: the figure's worst value over the band against Limit
// (gain >= , fb >= , swr <= , sidelobes <= , x <=).
struct BandRequire {
    BandFigure Figure = BandFigure::Swr;
    bool AtMost = true;
    double Limit = 0;
    std::string Text;  // as written, e.g. "swr<=1.5"
};

struct BandGoals {
    int Count = 0;
    double Frequencies[MaxBandPoints] = {};
    BandFigure Maximise = BandFigure::Gain;
    std::vector<BandRequire> Requires;
    double Z0 = 50;
};

// A quantity a search varies: 'L' the length or 'S' the position of Element.
struct BandVariable {
    char Letter = 'L';
    int Element = 0;
};

// "F1:F2:K": K frequencies evenly spaced from F1 to F2 MHz, both included
// (K = 1 needs F1 = F2); "F" alone is that one frequency. Each must lie in
// MinFrequency..MaxFrequency (core/design_limits.h). False with a message otherwise.
bool ParseBand(const std::string& text, BandGoals& goals, std::string& reason);
// "gain" or "fb".
bool ParseMaximise(const std::string& text, BandFigure& figure, std::string& reason);
// "swr<=1.5", "fb>=20", "sidelobes<=-15", "x<=5", "gain>=10" (blanks allowed).
bool ParseRequire(const std::string& text, BandRequire& require, std::string& reason);
// A line impedance in ohms, above 0 and at most 1000.
bool ParseZ0(const std::string& text, double& z0, std::string& reason);
// "lengths", "positions", "lengths,positions", "all", or a list of items
// "L3", "S4", "L2-L10", "S3-S10" (comma separated, any mix) for a design of
// count elements. The reflector's position (S1) is never varied; the last
// position (the boom length) only with freeBoom. Duplicates are dropped;
// the list comes out lengths first, each in element order.
bool ParseVary(const std::string& text, int count, bool freeBoom,
               std::vector<BandVariable>& variables, std::string& reason);

// The figures of the design at one band frequency.
struct BandPoint {
    double Frequency = 0;
    bool Valid = false;      // inside the model and the evaluation stands
    double Gain = 0;         // dBi
    double FrontToBack = 0;  // dB
    double ZinReal = 0, ZinImag = 0;
    double Swr = 0;          // against Z0
    double SideLobe = 0;     // the largest E-plane side lobe, dB (negative: below the forward lobe)
};

struct BandFigures {
    int Count = 0;
    BandPoint Points[MaxBandPoints];
};

// Evaluates the design in State at every band frequency (the design's own
// frequency is put back afterwards; the results in State are those of the
// last band frequency). The side-lobe scan runs only with sideLobes. False
// when any frequency lies outside the model, its evaluation cannot stand, or
// the input resistance is below MinBandResistance.
bool EvaluateBand(const BandGoals& goals, bool sideLobes, BandFigures& figures);
// Whether the goals need the side-lobe scan.
bool GoalsNeedSideLobes(const BandGoals& goals);

// The worst value of a figure over the band (the smallest gain or F/B, the
// largest SWR, side lobe or |reactance|).
double WorstOf(const BandFigures& figures, BandFigure figure);

// A design's score: Objective is the worst maximised figure; Excess[j] how
// far requirement j is missed in its own units (negative: met with that
// margin); Violation the sum of the positive excesses, each weighted to about
// a dB's worth.
constexpr int MaxRequires = 16;
struct BandScore {
    bool Valid = false;
    double Objective = 0;
    double Violation = 0;
    int RequireCount = 0;
    double Excess[MaxRequires] = {};
};
BandScore ScoreBand(const BandGoals& goals, const BandFigures& figures);
// The weight of one unit of a figure's excess.
double ExcessWeight(BandFigure figure);

// Whether a is better than b: a valid design beats a refused one; then less
// violation wins; with all requirements met (or equal violation) the larger
// objective wins. Equal scores are not better.
bool BetterScore(const BandScore& a, const BandScore& b);

// The SWR of r + jx on a line of z0 ohms; a very large number when it is not
// defined (a reflection of magnitude 1 or more).
double SwrOf(double r, double x, double z0);
