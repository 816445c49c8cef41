// The program's end: the steps the units register, run in their order, once,
// and the end from a signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/ending.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/testing.h"

namespace {

void Say(const char* text) {
    std::fputs(text, stderr);
}

// Every step says its name on standard error, where the death test reads it.
void SetSayingSteps() {
    SetEndStep(EndStep::CloseFiles, [] { Say("files "); });
    SetEndStep(EndStep::DiscardOutput, [] { Say("discard "); });
    SetEndStep(EndStep::ClosePrinter, [] { Say("printer "); });
    SetEndStep(EndStep::RestoreTerminal, [] { Say("terminal "); });
    SetProgramEndHandler([](int status) { Say(status == 3 ? "handler3 " : "handler "); });
    InstallRescueHook([] {
        Say("rescue ");
        return std::string("/tmp/RESCUE.YAG");
    });
    SetFarewellMessage("farewell");
}

}  // namespace

TEST(Ending, TheEndClosesBeforeTheHandlerAndRestoresTheTerminalAfterIt) {
    EXPECT_EXIT(
        {
            SetSayingSteps();
            ProgramEnd(3);
        },
        testing::ExitedWithCode(3), "^files printer handler3 terminal farewell\n$");
}

TEST(Ending, AFailureWhileClosingEndsTheProgramWithoutClosingAgain) {
    EXPECT_EXIT(
        {
            SetSayingSteps();
            // A failing close whose handler terminates: the end begins again.
            SetEndStep(EndStep::CloseFiles, [] {
                Say("files ");
                ProgramEnd(1);
            });
            ProgramEnd(3);
        },
        testing::ExitedWithCode(1), "^files handler terminal farewell\n$");
}

TEST(Ending, TheEndFromASignalDiscardsRescuesClosesTheRestAndAbandonsFailures) {
    EXPECT_EXIT(
        {
            SetSayingSteps();
            InstallErrorHandler([](int) {
                Say("asked ");
                return ErrorAction::Terminate;
            });
            SetEndStep(EndStep::DiscardOutput,
                       [] { Say(DeliverError(ErrDiskFull) ? "retried " : "discard "); });
            EndFromSignal(SIGTERM);
        },
        testing::ExitedWithCode(128 + SIGTERM),
        "^discard rescue printer terminal KORVANE ended by signal 15 \\([^)]*\\); the design "
        "in memory was saved in /tmp/RESCUE.YAG\nfarewell\n$");
}

TEST(Ending, AFailureBeforeTheEndFromASignalIsStillAskedAbout) {
    ASSERT_FALSE(EndingFromSignal());
    InstallErrorHandler([](int) { return ErrorAction::Retry; });
    EXPECT_TRUE(DeliverError(ErrDiskFull));
    InstallErrorHandler([](int) { return ErrorAction::Continue; });
    EXPECT_FALSE(DeliverError(ErrDiskFull));
    InstallErrorHandler(nullptr);
}

// The printer registers its close with the end: a job still open goes to the
// printer command at either end, the program's and the one from a signal.
TEST(Ending, AnOpenPrintJobGoesOutAtEitherEnd) {
    struct Case {
        const char* Name;
        void (*End)();
        int Status;
    };
    const Case cases[] = {
        {"program end", [] { ProgramEnd(4); }, 4},
        {"signal", [] { EndFromSignal(SIGHUP); }, 128 + SIGHUP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string out =
            testing::TempDir() + "korvane-ending-" + std::to_string(getpid()) + ".prn";
        std::remove(out.c_str());
        EXPECT_EXIT(
            {
                setenv("KORVANE_PRINTER", ("|cat > " + out).c_str(), 1);
                PrinterWrite("a whole job");
                c.End();
            },
            testing::ExitedWithCode(c.Status), "");
        std::ifstream in(out);
        std::stringstream got;
        got << in.rdbuf();
        EXPECT_EQ(got.str(), "a whole job");
        std::remove(out.c_str());
    }
}
