// The band-wide search over many element lengths and positions at once:
// starts in worker processes, each a global controlled random search (NLopt
// CRS2 with local mutation, on the score with the requirements as a penalty)
// followed by a local COBYLA search that honours the requirements as
// constraints; the best design over all starts, never worse than the start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/design_state.h"
#include "tools/band_goals.h"

struct BandSearch {
    BandGoals Goals;
    std::vector<BandVariable> Variables;
    uint64_t Seed = 1;
    int Threads = 0;          // worker processes; 0: one per processor
    double Seconds = 0;       // 0: no time bound
    long Evaluations = 0;     // trial designs over all starts; 0: the default
    bool Progress = false;    // the status line on standard error
};

// The default budget of trial designs of a run, with the induced-EMF model
// and with the (slower) moment method.
constexpr long DefaultBandEvaluations = 1000000;
constexpr long DefaultBandEvaluationsMoment = 25000;

struct BandOutcome {
    DesignRecord Start, Best;
    BandScore StartScore, BestScore;
    BandFigures StartFigures, BestFigures;
    long Evaluations = 0;   // trial designs evaluated
    double Elapsed = 0;     // seconds
    int Threads = 0;
    bool Interrupted = false;  // Ctrl-C
    bool TimedOut = false;     // --seconds ran out
};

// The bounds of each variable for the design in State: lengths within 15 %
// of their start, positions between the midpoints to their neighbours' start
// positions (so the order along the boom is kept), all inside the values the
// editor and the reader accept.
void BandBounds(const std::vector<BandVariable>& variables, std::vector<double>& low,
                std::vector<double>& high);
// Puts the values x (one per variable) into the design in State as stored
// reals.
void PutBandVariables(const std::vector<BandVariable>& variables, const double* x);

// The design as the design file gives it back: every value rounded as the
// file writes it (the search's results are judged as they will be stored).
DesignRecord AsStored(const DesignRecord& design);

// The number of processors (at least 1).
int ProcessorCount();

// Runs the search from the design in State and leaves the best design found
// in State.Design (the start when nothing better was found). False with a
// reason when the start cannot be evaluated or the workers cannot be started.
bool OptimiseBand(const BandSearch& search, BandOutcome& outcome, std::string& reason);

// Scores the design in State over the band: the figures and the score.
BandScore ScoreDesign(const BandGoals& goals, BandFigures& figures);

// For benchmarks: runs evaluations trial designs of the design in State
// (each variable set by a seeded random draw inside its bounds, then scored)
// on threads worker processes; returns the trials completed.
long ScoreTrials(const BandGoals& goals, const std::vector<BandVariable>& variables,
                 long evaluations, int threads, uint64_t seed);
