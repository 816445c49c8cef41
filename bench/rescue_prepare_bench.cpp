// What the rescue preparation costs at each key wait (a change of the design
// in memory, then PrepareRescueFile), with the start folder in a parent
// folder that holds no other file or 20,000: the cost must not depend on what
// the folders hold.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "app/error_handler.h"
#include "bench/fastest.h"
#include "app/options.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

void PrepareAtKeyWait(benchmark::State& state) {
    HeadlessStart();
    ResetState();
    SetDefaultOptions();
    const std::string parent = HeadlessFolder();
    for (long i = 0; i < state.range(0); ++i) {
        std::ofstream(parent + "/design number " + std::to_string(i) + ".kvn");
    }
    const std::string start = parent + "/start folder with a long name";
    mkdir(start.c_str(), 0755);
    if (chdir(start.c_str()) != 0) state.SkipWithError("cannot enter the start folder");
    HeadlessRun([] { LoadOptions(); });
    PutReferenceDesign();
    for (auto _ : state) {
        State.Design.ElementLength[2] += 1e-6f;
        PrepareRescueFile();
    }
    HeadlessStop();
}

}  // namespace

BENCHMARK(PrepareAtKeyWait)
    ->ComputeStatistics("min", Fastest)
    ->Arg(0)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond);
