// Timing of the pattern plots' computation without presenting: one polar plot
// (both planes at the 241 scan angles, with the beamwidths) and one side-lobe
// scan, the inner loop of the side-lobe minimiser, for the 3-element and the
// 24-element reference designs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "plots/polar_plot.h"
#include "tests/reference_design.h"
#include "ui/linear_plot.h"

namespace {

void Load(int elements) {
    ResetState();
    SetDefaultOptions();
    if (elements == 24) {
        PutTwentyFourElementDesign();
    } else {
        PutReferenceDesign();
    }
    CalculateDesign();
}

void BM_PolarPattern(benchmark::State& state) {
    Load(static_cast<int>(state.range(0)));
    PolarPattern pattern;
    for (auto _ : state) {
        ComputePolarPattern(pattern);
        benchmark::DoNotOptimize(pattern.BeamwidthE);
    }
}
BENCHMARK(BM_PolarPattern)
    ->ComputeStatistics("min", Fastest)
    ->Arg(3)
    ->Arg(24)
    ->Unit(benchmark::kMicrosecond);

// Arguments: elements, plane (1 = E, 0 = H), drawn on a 640x350 screen (1) or not.
void BM_SideLobeScan(benchmark::State& state) {
    Load(static_cast<int>(state.range(0)));
    const Plane plane = state.range(1) ? Plane::E : Plane::H;
    SetScreenMode(state.range(2) ? EgaMode : TextMode);
    float worst = 0;
    for (auto _ : state) {
        DrawSideLobeScan(plane, worst);
        benchmark::DoNotOptimize(worst);
    }
    SetScreenMode(TextMode);
}
BENCHMARK(BM_SideLobeScan)
    ->ComputeStatistics("min", Fastest)
    ->Args({24, 1, 0})
    ->Args({24, 0, 0})
    ->Args({24, 1, 1})
    ->Args({3, 1, 0})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
