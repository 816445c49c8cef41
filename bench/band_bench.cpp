// Timing of the band tools of korvane-calc: scored trial designs per second
// on all processors (the 24-element design, one frequency, with either
// model), a whole band optimisation of a 10-element 2 m design with either
// model (gain with SWR <= 1.3 at 144, 145 and 146 MHz), and a tolerance check
// of 10,000 samples of it over the same frequencies.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "tests/reference_design.h"
#include "tools/band_goals.h"
#include "tools/band_optimiser.h"
#include "tools/build_tolerance.h"
#include "tools/yagi_generator.h"

namespace {

BandGoals Goals(const char* band, std::vector<const char*> needs) {
    BandGoals goals;
    std::string reason;
    ParseBand(band, goals, reason);
    for (const char* text : needs) {
        BandRequire r;
        ParseRequire(text, r, reason);
        goals.Requires.push_back(r);
    }
    return goals;
}

void TenElementDesign() {
    ResetState();
    std::string reason;
    GenerateLongYagi(145, 10, 0.006, 0, State.Design, reason);
}

// Trial designs of the 24-element beam (every length and inner position
// drawn inside the search's bounds) scored for gain and SWR at 144 MHz.
void ScoredTrials(benchmark::State& state, std::vector<const char*> needs, int threads,
                  EngineModel model = EngineModel::InducedEmf, long perProcess = 40000) {
    ResetState();
    PutTwentyFourElementDesign();
    State.Model = model;
    const BandGoals goals = Goals("144", needs);
    std::vector<BandVariable> variables;
    std::string reason;
    ParseVary("all", 24, false, variables, reason);
    long trials = 0;
    uint64_t seed = 1;
    for (auto _ : state) trials += ScoreTrials(goals, variables, perProcess * threads, threads, seed++);
    state.counters["trials_per_second"] =
        benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsRate);
    state.counters["processes"] = threads;
}

void BM_ScoredTrials24AllCores(benchmark::State& state) {
    ScoredTrials(state, {"swr<=1.5"}, ProcessorCount());
}
BENCHMARK(BM_ScoredTrials24AllCores)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// The same with the moment-method model.
void BM_ScoredTrials24MomentAllCores(benchmark::State& state) {
    ScoredTrials(state, {"swr<=1.5"}, ProcessorCount(), EngineModel::MomentMethod, 1000);
}
BENCHMARK(BM_ScoredTrials24MomentAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// One process: the rate of one processor, for comparison.
void BM_ScoredTrials24OneProcess(benchmark::State& state) {
    ScoredTrials(state, {"swr<=1.5"}, 1);
}
BENCHMARK(BM_ScoredTrials24OneProcess)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", Fastest);

// The same with the E-plane side-lobe scan of every trial.
void BM_ScoredTrials24SideLobesAllCores(benchmark::State& state) {
    ScoredTrials(state, {"swr<=1.5", "sidelobes<=-15"}, ProcessorCount());
}
BENCHMARK(BM_ScoredTrials24SideLobesAllCores)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", Fastest);

void OptimiseTenElementBand(benchmark::State& state, EngineModel model) {
    BandOutcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        TenElementDesign();
        State.Model = model;
        BandSearch search;
        search.Goals = Goals("144:146:3", {"swr<=1.3"});
        std::string reason;
        ParseVary("lengths,positions", 10, false, search.Variables, reason);
        state.ResumeTiming();
        OptimiseBand(search, outcome, reason);
    }
    state.counters["start_gain_dbi"] = outcome.StartScore.Objective;
    state.counters["gain_dbi"] = outcome.BestScore.Objective;
    state.counters["swr"] = WorstOf(outcome.BestFigures, BandFigure::Swr);
    state.counters["evaluations"] = static_cast<double>(outcome.Evaluations);
}

void BM_OptimiseTenElementBand(benchmark::State& state) {
    OptimiseTenElementBand(state, EngineModel::InducedEmf);
}
BENCHMARK(BM_OptimiseTenElementBand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)
    ->ComputeStatistics("min", Fastest);

// With the moment-method model (its own default budget of trial designs).
void BM_OptimiseTenElementBandMoment(benchmark::State& state) {
    OptimiseTenElementBand(state, EngineModel::MomentMethod);
}
BENCHMARK(BM_OptimiseTenElementBandMoment)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->Iterations(1)->ComputeStatistics("min", Fastest);

void BM_ToleranceTenElement10000(benchmark::State& state) {
    TenElementDesign();
    ToleranceRun run;
    run.Goals = Goals("144:146:3", {});
    run.LengthSigmaMm = 1;
    run.PositionSigmaMm = 2;
    run.Samples = 10000;
    ToleranceOutcome outcome;
    std::string reason;
    for (auto _ : state) CheckTolerance(run, outcome, reason);
    state.counters["gain_p50_dbi"] = outcome.GainPercentiles.P50;
}
BENCHMARK(BM_ToleranceTenElement10000)->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", Fastest);

}  // namespace
