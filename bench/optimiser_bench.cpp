// Timing of the optimisers on the 24-element design: a complete gain
// optimisation of one director's length without a terminal (the main display
// drawn into the screen model after each trial, as in a run) and the same on
// a pseudo-terminal, where the presenter paces its frames and each trial's
// cancel check polls the terminal as in the running program; and one trial
// of the side-lobe minimiser (quick evaluation and the E-plane scan shown on
// the linear plot's screen).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/fastest.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "platform/lifecycle.h"
#include "platform/services.h"
#include "platform/terminal_internal.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "tests/support/pseudo_terminal.h"
#include "tools/optimiser.h"
#include "ui/linear_plot.h"

namespace {

void LoadDesign() {
    ResetState();
    SetDefaultOptions();
    PutTwentyFourElementDesign();
}

// A gain optimisation of director 10's length (element 12) from start, 1/20
// steps, to the parabolic finish: the trials it made. Called with the timing
// paused; the length is put back to start and the design calculated before
// the timing resumes.
long GainOptimiseDirectorLength(benchmark::State& state, float start) {
    State.Design.ElementLength[12] = start;
    CalculateDesign();
    state.ResumeTiming();
    long trials = 0;
    HeadlessRun([&] {
        const SearchVariable variable{VariableKind::Length, 12};
        trials = LineSearch(variable, start / 20, {MeritKind::Gain, 0, {}}).Trials;
    });
    return trials;
}

// The trials of all the runs, a second and a run.
void CountTrials(benchmark::State& state, long trials) {
    state.counters["trials_per_second"] =
        benchmark::Counter(static_cast<double>(trials), benchmark::Counter::kIsRate);
    state.counters["trials_per_run"] =
        static_cast<double>(trials) / static_cast<double>(std::max<long>(state.iterations(), 1));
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
        trials += GainOptimiseDirectorLength(state, start);
    }
    CountTrials(state, trials);
    HeadlessStop();
}
BENCHMARK(BM_GainOptimiseDirectorLength24)->ComputeStatistics("min", Fastest);

// Standard input and output on an 80 x 25 pseudo-terminal while it stands;
// a thread takes everything the presenter writes, as a terminal would.
class OnPseudoTerminal {
  public:
    OnPseudoTerminal() {
        if (!OpenPseudoTerminal(master_, slave_)) return;
        std::fflush(nullptr);
        savedIn_ = dup(STDIN_FILENO);
        savedOut_ = dup(STDOUT_FILENO);
        dup2(slave_, STDIN_FILENO);
        dup2(slave_, STDOUT_FILENO);
        setenv("KORVANE_COLOURS", "16", 1);
        setenv("KORVANE_GRAPHICS", "braille", 1);
        reader_ = std::thread([this] {
            char buffer[65536];
            while (read(master_, buffer, sizeof buffer) > 0) {
            }
        });
        ready_ = StartTerminal();
    }
    ~OnPseudoTerminal() {
        TerminalRestore();
        if (savedOut_ >= 0) {
            dup2(savedIn_, STDIN_FILENO);
            dup2(savedOut_, STDOUT_FILENO);
            close(savedIn_);
            close(savedOut_);
        }
        if (slave_ >= 0) close(slave_);
        // With every end of the slave closed the reader's read fails.
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
    }
    bool Ready() const { return ready_; }

  private:
    int master_ = -1, slave_ = -1, savedIn_ = -1, savedOut_ = -1;
    bool ready_ = false;
    std::thread reader_;
};

// The gain optimisation above in the running program: on a terminal, so that
// each trial's redraw, cancel check and key poll and the presenter's frames
// (at most 30 a second) cost what they cost there.
void BM_GainTrialsOnTerminal24(benchmark::State& state) {
    HeadlessStart();
    LoadDesign();
    const float start = State.Design.ElementLength[12];
    long trials = 0;
    {
        OnPseudoTerminal terminal;
        if (!terminal.Ready()) {
            state.SkipWithError("no pseudo-terminal");
        } else {
            for (auto _ : state) {
                state.PauseTiming();
                trials += GainOptimiseDirectorLength(state, start);
            }
        }
    }
    CountTrials(state, trials);
    HeadlessStop();
}
BENCHMARK(BM_GainTrialsOnTerminal24)->ComputeStatistics("min", Fastest);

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
