// The program's end and the steps the units register for it.
#include "platform/ending.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/testing.h"

namespace {

constexpr int StepCount = static_cast<int>(EndStep::RestoreTerminal) + 1;
// Constant-initialised: the units set their steps while the program starts.
using Step = void (*)();
constinit Step steps[StepCount] = {};

RescueHook rescueHook = nullptr;
bool rescueRan = false;
std::string rescueText;
std::string farewell;
bool ending = false;
bool endingFromSignal = false;
ProgramEndHandler programEndHandler = nullptr;

void Run(EndStep step) {
    const Step run = steps[static_cast<int>(step)];
    if (run != nullptr) run();
}

void WriteStderrLine(const std::string& text) {
    if (text.empty()) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

void SetEndStep(EndStep step, void (*run)()) {
    steps[static_cast<int>(step)] = run;
}

void InstallRescueHook(RescueHook hook) {
    rescueHook = hook;
    rescueRan = false;
    rescueText.clear();
}

std::string RunRescue() {
    if (!rescueRan && rescueHook != nullptr) {
        rescueRan = true;
        rescueText = rescueHook();
    }
    return rescueText;
}

void SetFarewellMessage(const std::string& text) {
    farewell = text;
}

void SetProgramEndHandler(ProgramEndHandler handler) {
    programEndHandler = handler;
}

void ProgramEnd(int status) {
    if (!ending) {
        // Closing can fail and deliver an error whose handler ends the program
        // again: the second time round nothing is closed.
        ending = true;
        struct Ended {
            ~Ended() { ending = false; }
        } ended;
        Run(EndStep::CloseFiles);
        Run(EndStep::ClosePrinter);
    }
    if (programEndHandler != nullptr) programEndHandler(status);
    Run(EndStep::RestoreTerminal);
    WriteStderrLine(farewell);
    std::exit(status);
}

bool EndingFromSignal() {
    return endingFromSignal;
}

void EndFromSignal(int signalNumber) {
    endingFromSignal = true;
    // Output half written is abandoned; the old files stay as they were.
    Run(EndStep::DiscardOutput);
    const std::string saved = RunRescue();
    Run(EndStep::ClosePrinter);
    Run(EndStep::RestoreTerminal);
    std::string why = std::string("KORVANE ended by signal ") + std::to_string(signalNumber) +
                      " (" + strsignal(signalNumber) + ")";
    if (!saved.empty()) why += "; the design in memory was saved in " + saved;
    WriteStderrLine(why);
    WriteStderrLine(farewell);
    std::fflush(nullptr);
    _exit(128 + signalNumber);
}
