// Timing of the analysis engine: full and quick evaluations of a 3-element
// and a 24-element design, a quick evaluation after a one-element change (an
// optimiser's trial), the design check after a one-element change and from
// nothing, and 241-angle pattern passes of one plane and of both.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"
#include "engine/model_check.h"
#include "engine/pattern.h"
#include "tests/reference_design.h"

namespace {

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
        benchmark::DoNotOptimize(State.Results.Gain);
    }
}
BENCHMARK(BM_CalculateDesign3)->ComputeStatistics("min", Fastest);

// A quick evaluation that computes every mutual entry, as every quick
// evaluation once did: the frequency changes a little on each call, so that
// no entry can be taken as stored.
void QuickEvaluateEveryPair(benchmark::State& state) {
    const float frequency = State.Design.Frequency;
    int call = 0;
    for (auto _ : state) {
        State.Design.Frequency = frequency * (++call % 2 ? 1.0001f : 1.0f);
        QuickEvaluate();
        benchmark::DoNotOptimize(State.Results.Gain);
    }
    State.Design.Frequency = frequency;
}

void BM_QuickEvaluate3(benchmark::State& state) {
    LoadThreeElements();
    CalculateDesign();
    QuickEvaluateEveryPair(state);
}
BENCHMARK(BM_QuickEvaluate3)->ComputeStatistics("min", Fastest);

void BM_CalculateDesign24(benchmark::State& state) {
    LoadTwentyFourElements();
    for (auto _ : state) {
        CalculateDesign();
        benchmark::DoNotOptimize(State.Results.Gain);
    }
}
BENCHMARK(BM_CalculateDesign24)->ComputeStatistics("min", Fastest);

void BM_QuickEvaluate24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    QuickEvaluateEveryPair(state);
}
BENCHMARK(BM_QuickEvaluate24)->ComputeStatistics("min", Fastest);

// An optimiser's trial: one element changes, then a quick evaluation. Arg 0:
// director 10 a little longer or shorter, refreshed with UpdateSelfImpedance;
// arg 1: director 10 moved a little back and forth.
void BM_QuickEvaluateOneElement24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    const int e = 12;
    const float length = State.Design.ElementLength[e], position = State.Design.ElementSpacing[e];
    int call = 0;
    for (auto _ : state) {
        const bool odd = ++call % 2;
        if (state.range(0) == 0) {
            State.Design.ElementLength[e] = odd ? length * 1.002f : length;
            UpdateSelfImpedance(e);
        } else {
            State.Design.ElementSpacing[e] = odd ? position + 0.005f : position;
        }
        QuickEvaluate();
        benchmark::DoNotOptimize(State.Results.Gain);
    }
}
BENCHMARK(BM_QuickEvaluateOneElement24)->ComputeStatistics("min", Fastest)->Arg(0)->Arg(1);

// The design check of an optimiser's trial: director 10 a little longer or
// shorter before each check (arg 0), or every element's figures formed
// afresh (arg 1: the check as a command makes it on a design just opened).
void BM_ModelProblemOneElement24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    const int e = 12;
    const float length = State.Design.ElementLength[e];
    int call = 0;
    for (auto _ : state) {
        State.Design.ElementLength[e] = ++call % 2 ? length * 1.002f : length;
        if (state.range(0) == 1) ForgetModelCheckFigures();
        benchmark::DoNotOptimize(ModelProblem());
    }
}
BENCHMARK(BM_ModelProblemOneElement24)->ComputeStatistics("min", Fastest)->Arg(0)->Arg(1);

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
    const Plane plane = state.range(0) ? Plane::E : Plane::H;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PatternPass(plane, levels));
    }
}
BENCHMARK(BM_PatternPass24)->ComputeStatistics("min", Fastest)->Arg(0)->Arg(1);

// The side-lobe scan's and the plots' case: field terms and reference level
// prepared once per evaluation, then one pass (arg 0: H, 1: E) or both planes
// in one pass (arg 2).
void BM_PatternPassPrepared24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    FieldTerms terms;
    PrepareFieldTerms(terms);
    const double reference = ReferenceLevel(terms);
    double levels[ScanPoints + 1], other[ScanPoints + 1];
    for (auto _ : state) {
        if (state.range(0) == 2) {
            benchmark::DoNotOptimize(PatternPasses(terms, reference, levels, other));
        } else {
            benchmark::DoNotOptimize(PatternPass(terms, state.range(0) == 1, reference, levels));
        }
    }
}
BENCHMARK(BM_PatternPassPrepared24)->ComputeStatistics("min", Fastest)->Arg(0)->Arg(1)->Arg(2);

void BM_PatternPass3(benchmark::State& state) {
    LoadThreeElements();
    CalculateDesign();
    double levels[ScanPoints + 1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(PatternPass(Plane::H, levels));
    }
}
BENCHMARK(BM_PatternPass3)->ComputeStatistics("min", Fastest);

}  // namespace
