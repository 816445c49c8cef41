// The printer: bytes unchanged, CR LF lines, the line width, destinations and
// error 24 line by line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "tests/error_recorder.h"
#include "tests/support/headless.h"

namespace {

class PrinterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("KORVANE_PRINTER");
        HeadlessStart();
        Errors.clear();
        Actions.clear();
        OnError = nullptr;
        InstallErrorHandler(Recorder);
    }
    void TearDown() override {
        PrinterClose();
        unsetenv("KORVANE_PRINTER");
        PrinterSetDefaultFolder("");
        ResetPrinter(true);
        HeadlessStop();
    }
    std::string Path(const std::string& name) { return HeadlessFolder() + "/" + name; }
};

TEST_F(PrinterTest, LinesEndInCrLfAndRawBytesGoOutUnchanged) {
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    PrinterWriteLine("REPORT");
    PrinterSetWidth(255);
    PrinterWrite(all);
    PrinterWriteLine("");
    EXPECT_EQ(HeadlessPrinterBytes(), "REPORT\r\n" + all + "\r\n");
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrinterTest, LineWidth) {
    struct Case {
        int Width;
        size_t Length;
        std::vector<size_t> Pieces;
    };
    const std::vector<Case> cases = {
        {80, 79, {79}},          {80, 80, {80}},    {80, 81, {80, 1}},
        {80, 200, {80, 80, 40}}, {255, 600, {600}}, {40, 100, {40, 40, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Width * 1000 + c.Length);
        ResetPrinter(true);
        if (c.Width != 80) PrinterSetWidth(c.Width);
        PrinterWriteLine(std::string(c.Length, 'x'));
        std::string expected;
        for (size_t p : c.Pieces) expected += std::string(p, 'x') + "\r\n";
        EXPECT_EQ(HeadlessPrinterBytes(), expected);
    }
}

TEST_F(PrinterTest, RawBytesCountTowardsTheColumnButAreNeverBroken) {
    PrinterWrite(std::string(100, 'r'));
    PrinterWriteLine("T");
    // The raw bytes stay whole; the text after them starts a new line.
    EXPECT_EQ(HeadlessPrinterBytes(), std::string(100, 'r') + "\r\nT\r\n");
}

TEST_F(PrinterTest, OfflineRaises24AndRetrySendsTheSameLineAgain) {
    PrinterSimulateOffline(true);
    OnError = [](int) { PrinterSimulateOffline(false); };
    Actions = {ErrorAction::Retry};
    PrinterWriteLine("LINE 1");
    PrinterWriteLine("LINE 2");
    EXPECT_EQ(Errors, std::vector<int>{24});
    EXPECT_EQ(HeadlessPrinterBytes(), "LINE 1\r\nLINE 2\r\n");
}

TEST_F(PrinterTest, ContinueSkipsOnlyTheFailedLine) {
    PrinterSimulateOffline(true);
    PrinterWriteLine("LOST");
    PrinterSimulateOffline(false);
    PrinterWriteLine("NEXT");
    EXPECT_EQ(Errors, std::vector<int>{24});
    EXPECT_EQ(HeadlessPrinterBytes(), "NEXT\r\n");
}

TEST_F(PrinterTest, FileDestinationIsAppendedTo) {
    {
        std::ofstream out(Path("lpt.out"), std::ios::binary);
        out << "BEFORE\r\n";
    }
    setenv("KORVANE_PRINTER", Path("lpt.out").c_str(), 1);
    ResetPrinter(false);
    PrinterWriteLine("AFTER");
    PrinterWrite(
        std::string("\x1b"
                    "K\x5e\x01\x0a\x0d\x1a\xff",
                    8));
    PrinterClose();
    EXPECT_EQ(ReadBytes(Path("lpt.out")), std::string("BEFORE\r\nAFTER\r\n\x1b"
                                                      "K\x5e\x01\x0a\x0d\x1a\xff",
                                                      23));
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrinterTest, DefaultIsKorvanePrnInTheDefaultFolder) {
    ResetPrinter(false);
    PrinterSetDefaultFolder(HeadlessFolder());
    PrinterWriteLine("HOME");
    PrinterClose();
    EXPECT_EQ(ReadBytes(Path("KORVANE.PRN")), "HOME\r\n");
}

TEST_F(PrinterTest, CommandDestinationGetsTheBytesThroughAPipe) {
    std::string command = "|cat > '" + Path("piped.out") + "'";
    setenv("KORVANE_PRINTER", command.c_str(), 1);
    ResetPrinter(false);
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    PrinterWriteLine("PIPED");
    PrinterWrite(all);
    PrinterClose();
    EXPECT_EQ(ReadBytes(Path("piped.out")), "PIPED\r\n" + all);
    EXPECT_TRUE(Errors.empty());
}

TEST_F(PrinterTest, DestinationThatCannotBeOpenedOrWrittenRaises24) {
    const std::string missing = Path("no/such/folder") + "/lpt";
    setenv("KORVANE_PRINTER", missing.c_str(), 1);
    ResetPrinter(false);
    PrinterWriteLine("X");
    EXPECT_EQ(Errors, std::vector<int>{24});
    // The cause names the file and the system's reason.
    EXPECT_EQ(PrinterProblem(), missing + ": No such file or directory");
    // A command that stops reading early and exits 0 has taken the job; the
    // program is not ended by the broken pipe.
    Errors.clear();
    setenv("KORVANE_PRINTER", "|exit 0", 1);
    ResetPrinter(false);
    std::string big(1 << 20, 'b');
    PrinterWrite(big);
    PrinterWrite(big);
    PrinterClose();
    EXPECT_TRUE(Errors.empty());
}

std::string ProblemSeen;

// A command that cannot run or exits non-zero raises 25 when the job ends,
// with the first line it wrote to standard error as the cause; Retry gives
// the command the whole job again.
TEST_F(PrinterTest, FailingCommandRaises25AndRetryRunsItAgainWithTheWholeJob) {
    const std::string out = Path("job.out");
    const std::string marker = Path("failed.once");
    // Fails the first time (leaving a marker), takes the job the second time.
    const std::string command = "|if [ -e '" + marker + "' ]; then cat > '" + out +
                                "'; else touch '" + marker +
                                "'; echo 'first line' >&2; echo 'second line' >&2; exit 2; fi";
    setenv("KORVANE_PRINTER", command.c_str(), 1);
    ResetPrinter(false);
    Actions = {ErrorAction::Retry};
    OnError = [](int) { ProblemSeen = PrinterProblem(); };
    PrinterWriteLine("ONE");
    PrinterWriteLine("TWO");
    EXPECT_TRUE(Errors.empty());  // nothing goes to the command before the job ends
    PrinterClose();
    EXPECT_EQ(Errors, std::vector<int>{25});
    EXPECT_EQ(ProblemSeen, "first line");
    EXPECT_EQ(ReadBytes(out), "ONE\r\nTWO\r\n");

    struct Case {
        const char* Command;
        const char* Problem;
    };
    const Case cases[] = {
        {"|exit 3", "the printer command ended with status 3"},
        {"|kill -9 $$", "the printer command was ended by signal 9"},
        {"|no-such-printer-command-here", "not found"},
    };
    for (const Case& c : cases) {
        Errors.clear();
        setenv("KORVANE_PRINTER", c.Command, 1);
        ResetPrinter(false);
        PrinterWriteLine("LOST");
        PrinterClose();  // the recorder continues
        EXPECT_EQ(Errors, std::vector<int>{25}) << c.Command;
        EXPECT_NE(PrinterProblem().find(c.Problem), std::string::npos) << PrinterProblem();
    }
    // An abandoned job never reaches the command.
    Errors.clear();
    setenv("KORVANE_PRINTER", "|exit 3", 1);
    ResetPrinter(false);
    PrinterWriteLine("DROPPED");
    PrinterDiscard();
    EXPECT_TRUE(Errors.empty());
}

// A pipe that nobody reads cannot be opened: 24 at once, no hang, line by line.
TEST_F(PrinterTest, PipeWithoutReaderRaises24ForEachLine) {
    ASSERT_EQ(mkfifo(Path("lpt.fifo").c_str(), 0644), 0);
    setenv("KORVANE_PRINTER", Path("lpt.fifo").c_str(), 1);
    ResetPrinter(false);
    PrinterWriteLine("ONE");
    PrinterWriteLine("TWO");
    EXPECT_EQ(Errors, (std::vector<int>{24, 24}));
}

// The command's own output and messages stay off the screen.
TEST_F(PrinterTest, CommandOutputDoesNotReachTheTerminal) {
    int saved[2] = {dup(STDOUT_FILENO), dup(STDERR_FILENO)};
    FILE* catcher = std::tmpfile();
    ASSERT_NE(catcher, nullptr);
    dup2(fileno(catcher), STDOUT_FILENO);
    dup2(fileno(catcher), STDERR_FILENO);
    std::string command = "|cat; echo COMPLAINED >&2";
    setenv("KORVANE_PRINTER", command.c_str(), 1);
    ResetPrinter(false);
    PrinterWriteLine("LINE");
    PrinterClose();
    dup2(saved[0], STDOUT_FILENO);
    dup2(saved[1], STDERR_FILENO);
    close(saved[0]);
    close(saved[1]);
    EXPECT_EQ(std::ftell(catcher), 0);
    std::fclose(catcher);
    EXPECT_TRUE(Errors.empty());
}


// A file destination whose write takes no bytes, or whose close fails, is a
// failure with its own cause, never the reason of an earlier failure; a job
// whose close failed is not reported as printed.
TEST_F(PrinterTest, WriteThatTakesNothingAndFailedCloseAreFailuresWithTheirOwnCause) {
    const std::string missing = Path("no/such/folder") + "/lpt";
    const std::string file = Path("lpt.txt");
    struct Case {
        PrinterStep Step;
        int Errno;
        int Error;  // raised by the write or by the close
        std::string Cause;
    };
    const Case cases[] = {
        {PrinterStep::Write, 0, 24, file + ": the printer took no bytes"},
        {PrinterStep::Write, EIO, 24, file + ": Input/output error"},
        {PrinterStep::Close, EIO, 25, file + ": Input/output error"},
        {PrinterStep::Close, ENOSPC, 25, file + ": No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Cause);
        // An earlier failure leaves its reason (and errno) behind.
        setenv("KORVANE_PRINTER", missing.c_str(), 1);
        ResetPrinter(false);
        PrinterWriteLine("X");
        ASSERT_EQ(Errors, std::vector<int>{24});
        Errors.clear();
        errno = ENOENT;
        setenv("KORVANE_PRINTER", file.c_str(), 1);
        PrinterInjectFault(c.Step, c.Errno);
        PrinterWriteLine("REPORT");
        const bool closed = PrinterClose();
        EXPECT_EQ(Errors, std::vector<int>{c.Error});
        EXPECT_EQ(PrinterProblem(), c.Cause);
        EXPECT_EQ(closed, c.Step != PrinterStep::Close);
        Errors.clear();
    }
    // Without a fault the close succeeds.
    PrinterWriteLine("REPORT");
    EXPECT_TRUE(PrinterClose());
    EXPECT_TRUE(Errors.empty());
}

}  // namespace
