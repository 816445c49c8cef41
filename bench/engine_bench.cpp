// Timing of the analysis engine: full and quick evaluations of a 3-element
// and a 24-element design, and one 241-angle pattern pass.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/pattern.h"
#include "tests/reference_design.h"

namespace {

// With --benchmark_repetitions the fastest repetition is reported as "_min"
// too: on a busy machine it varies far less than the mean or the median.
double Fastest(const std::vector<double>& times) {
    return times.empty() ? 0 : *std::min_element(times.begin(), times.end());
}

void LoadThreeElements() {
    ResetState();
    PutReferenceDesign();
}

void LoadTwentyFourElements() {
    ResetState();
    PutTwentyFourElementDesign();
}

void BM_CalculateDesign3(benchmark::State& state) {
    LoadThreeElements();
    for (auto _ : state) {
        CalculateDesign();
        benchmark::DoNotOptimize(State.Gain);
    }
}
BENCHMARK(BM_CalculateDesign3)->ComputeStatistics("min", Fastest);

void BM_QuickEvaluate3(benchmark::State& state) {
    LoadThreeElements();
    CalculateDesign();
    for (auto _ : state) {
        QuickEvaluate();
        benchmark::DoNotOptimize(State.Gain);
    }
}
BENCHMARK(BM_QuickEvaluate3)->ComputeStatistics("min", Fastest);

void BM_CalculateDesign24(benchmark::State& state) {
    LoadTwentyFourElements();
    for (auto _ : state) {
        CalculateDesign();
        benchmark::DoNotOptimize(State.Gain);
    }
}
BENCHMARK(BM_CalculateDesign24)->ComputeStatistics("min", Fastest);

void BM_QuickEvaluate24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    for (auto _ : state) {
        QuickEvaluate();
        benchmark::DoNotOptimize(State.Gain);
    }
}
BENCHMARK(BM_QuickEvaluate24)->ComputeStatistics("min", Fastest);

// The parts of a 24-element evaluation on their own.
void BM_Solve24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    for (auto _ : state) {
        float re[MaxElements + 1] = {0, 0, 1}, im[MaxElements + 1] = {};
        SolveImpedanceSystem(re, im);
        benchmark::DoNotOptimize(re[2]);
    }
}
BENCHMARK(BM_Solve24)->ComputeStatistics("min", Fastest);

void BM_PatternPass24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    double levels[ScanPoints + 1];
    const char* plane = state.range(0) ? "E" : "H";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PatternPass(plane, levels));
    }
}
BENCHMARK(BM_PatternPass24)->ComputeStatistics("min", Fastest)->Arg(0)->Arg(1);

void BM_PatternPass3(benchmark::State& state) {
    LoadThreeElements();
    CalculateDesign();
    double levels[ScanPoints + 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PatternPass("H", levels));
    }
}
BENCHMARK(BM_PatternPass3)->ComputeStatistics("min", Fastest);

}  // namespace
