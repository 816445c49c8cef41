// Timing of the optimisers on the 24-element design, without a terminal: a
// complete gain optimisation of one director's length (the main display
// drawn into the screen model after each trial, as in a run), and one trial
// of the side-lobe minimiser (quick evaluation and the E-plane scan shown on
// the linear plot's screen).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "tools/optimiser.h"
#include "ui/linear_plot.h"

namespace {

void LoadDesign() {
    ResetState();
    SetDefaultOptions();
    PutTwentyFourElementDesign();
}

// Director 10 (element 12): gain optimisation of its length from the design's
// value, 1/20 steps, to the parabolic finish. The trials of one run are
// counted by the evaluations the search makes.
void BM_GainOptimiseDirectorLength24(benchmark::State& state) {
    HeadlessStart();
    LoadDesign();
    const float start = State.Design.ElementLength[12];
    long trials = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh machine: the headless keyboard ends a run that has polled
        // an empty script too often, which many runs together would do.
        HeadlessStop();
        HeadlessStart();
        State.Design.ElementLength[12] = start;
        CalculateDesign();
        state.ResumeTiming();
        HeadlessRun([&] {
            const SearchVariable variable{VariableKind::Length, 12};
            trials += LineSearch(variable, start / 20, {MeritKind::Gain, 0, {}}).Trials;
        });
    }
    state.counters["trials_per_second"] =
        benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsRate);
    state.counters["trials_per_run"] =
        static_cast<double>(trials) / static_cast<double>(state.iterations());
    HeadlessStop();
}
BENCHMARK(BM_GainOptimiseDirectorLength24)->ComputeStatistics("min", Fastest);

// One side-lobe minimiser trial: the quick evaluation after a change of one
// length and the E-plane scan drawn on the linear plot.
void BM_SideLobeTrial24(benchmark::State& state) {
    HeadlessStart();
    LoadDesign();
    CalculateDesign();
    HeadlessRun([&] {
        for (auto _ : state) {
            QuickEvaluateResized(7);
            float worst = 0;
            ShowSideLobeScan({Plane::E, 'E'}, worst);
            benchmark::DoNotOptimize(worst);
        }
    });
    HeadlessStop();
}
BENCHMARK(BM_SideLobeTrial24)->ComputeStatistics("min", Fastest);

}  // namespace
