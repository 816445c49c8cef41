// Timing of the frequency sweep of the 24-element design: the 51 evaluations
// of one sweep on their own, and the whole sweep screen drawn in memory.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "plots/frequency_sweep.h"
#include "tests/reference_design.h"

namespace {

void LoadTwentyFourElements() {
    ResetState();
    SetDefaultOptions();
    State.EgaGraphics = True;
    PutTwentyFourElementDesign();
}

// The sweep's frequencies, 136.8 to 151.2 MHz accumulated in single precision
// as the plot steps through them, each evaluated in full.
void BM_SweepPoints24(benchmark::State& state) {
    LoadTwentyFourElements();
    const float from = 136.8f, to = 151.2f, step = (to - from) / 50;
    int points = 0;
    for (auto _ : state) {
        points = 0;
        for (float f = from; f <= to; f = f + step) {
            if (EvaluateAtFrequency(f)) ++points;
            benchmark::DoNotOptimize(State.Results.Gain);
        }
        State.Design.Frequency = 144;
    }
    state.counters["points"] = points;
}
BENCHMARK(BM_SweepPoints24)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

// The whole screen: labels, axes, ticks and the points on the 640x350 screen.
void BM_SweepScreen24(benchmark::State& state) {
    LoadTwentyFourElements();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawFrequencySweep(136.8f, 151.2f));
    }
    SetScreenMode(TextMode);
}
BENCHMARK(BM_SweepScreen24)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest);

}  // namespace
