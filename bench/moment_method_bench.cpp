// Timing of the moment-method model on the 24-element benchmark design: one
// full evaluation, an optimiser's one-element trial, a 51-point sweep, a
// side-lobe trial (a trial and both pattern planes), and beside them NEC-2
// (nec2c run as a process on the same design) so that the ratio is measured
// in one run.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/moment_method.h"
#include "engine/nec_deck.h"
#include "engine/pattern.h"
#include "tests/reference_design.h"

extern char** environ;

namespace {

void LoadTwentyFourElements() {
    ResetState();
    PutTwentyFourElementDesign();
    State.Model = EngineModel::MomentMethod;
}

void BM_MomentMethod24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    state.counters["unknowns"] = MomentUnknowns();
    for (auto _ : state) {
        CalculateDesign();
        benchmark::DoNotOptimize(State.Results.Gain);
    }
}
BENCHMARK(BM_MomentMethod24)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond);

// An optimiser's trial: director 10 (element 12) a little longer or shorter,
// then a quick evaluation, which keeps the rows of the other elements.
void BM_MomentMethodOneElement24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    const int e = 12;
    const float length = State.Design.ElementLength[e];
    int call = 0;
    for (auto _ : state) {
        State.Design.ElementLength[e] = ++call % 2 ? length * 1.002f : length;
        QuickEvaluate();
        benchmark::DoNotOptimize(State.Results.Gain);
    }
}
BENCHMARK(BM_MomentMethodOneElement24)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond);

// A sweep: 51 frequencies from 2 % below to 2 % above, one full evaluation
// each, on one core.
void BM_MomentMethodSweep51(benchmark::State& state) {
    LoadTwentyFourElements();
    const float centre = State.Design.Frequency;
    for (auto _ : state) {
        for (int p = 0; p < 51; ++p) {
            State.Design.Frequency = centre * (0.98f + 0.04f * p / 50);
            CalculateDesign();
            benchmark::DoNotOptimize(State.Results.Gain);
        }
    }
    State.Design.Frequency = centre;
}
BENCHMARK(BM_MomentMethodSweep51)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond);

// The side-lobe minimiser's trial: one element changed, a quick evaluation
// and the scan of both planes.
void BM_MomentMethodSideLobeTrial24(benchmark::State& state) {
    LoadTwentyFourElements();
    CalculateDesign();
    const int e = 12;
    const float length = State.Design.ElementLength[e];
    double eLevels[ScanPoints + 1], hLevels[ScanPoints + 1];
    int call = 0;
    for (auto _ : state) {
        State.Design.ElementLength[e] = ++call % 2 ? length * 1.002f : length;
        QuickEvaluate();
        benchmark::DoNotOptimize(PatternPasses(eLevels, hLevels));
    }
}
BENCHMARK(BM_MomentMethodSideLobeTrial24)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond);

// NEC-2 on the same design: the deck written once, nec2c run as a process
// (with the plain deck, and with the doubled one of the accuracy table).
void BM_Nec2c24(benchmark::State& state) {
    LoadTwentyFourElements();
    char folder[] = "/tmp/korvane-nec-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string dir = folder;
    const NecDeckPlan plan = PlanNecDeck(static_cast<int>(state.range(0)));
    std::ofstream(dir + "/d.nec") << NecDeckText(plan);
    std::string program;
    for (const char* candidate : {"/usr/bin/nec2c", "/usr/local/bin/nec2c"}) {
        if (access(candidate, X_OK) == 0) program = candidate;
    }
    if (program.empty()) {
        state.SkipWithError("nec2c is not installed");
        return;
    }
    const std::string in = dir + "/d.nec", out = dir + "/d.out";
    for (auto _ : state) {
        char* argv[] = {program.data(), const_cast<char*>("-i"), const_cast<char*>(in.c_str()),
                        const_cast<char*>("-o"), const_cast<char*>(out.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("nec2c could not be run");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    std::remove(in.c_str());
    std::remove(out.c_str());
    rmdir(folder);
}
BENCHMARK(BM_Nec2c24)->ComputeStatistics("min", Fastest)->Unit(benchmark::kMillisecond)->Arg(1)->Arg(2);

}  // namespace
