// The printed report, captured from the headless printer, and the shell
// command.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/file_commands.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

// Every test starts from an empty design with default options, so a test sets just the values its
// report needs. A nonzero State.Results.Gain stands for results already in memory; left at zero,
// PrintReport evaluates the design first.
class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        // The report prints the date and time, so the clock is fixed to let whole reports be
        // compared byte for byte.
        HeadlessSetClock("12-20-2026", "21:30:00");
    }
    void TearDown() override { HeadlessStop(); }

    static void MakeReference() { PutReferenceDesign(); }

    // Drops the run's status and returns what reached the captured printer, so a refused report
    // shows up as an empty string. Tests that care about the status call HeadlessRun themselves.
    static std::string Printed() {
        HeadlessRun([] { PrintReport(); });
        return HeadlessPrinterBytes();
    }
};

// Ends each line, the last one too, with CR LF as the report does. An empty list gives an empty
// string, which is what a report without a match expects after its closing blank lines.
std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) all += line + "\r\n";
    return all;
}

TEST_F(ReportTest, GammaMatchAndBoomCorrection) {
    MakeReference();
    State.Design.Title = "2M BEAM";
    State.Design.Source = "G4ABC";
    State.Design.Comments = "TEST";
    State.Design.LastSaved = "12-01-2026";
    State.FileName = "C:\\TMP\\BEAM.KVN";
    // More decimals than the report shows, so rounding is covered: a gain of 7.54 prints as 7.5
    // and a ratio of 11.23 as 11.2. Results.Model is not set, hence the line RESULTS AS SAVED.
    State.Results.Gain = 7.54f;
    State.Results.FrontToBack = 11.23f;
    State.Results.ZinReal = 34.4f;
    State.Results.ZinImag = -16.31f;
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    State.MatchType = "GAMMA";
    State.MatchArmLength = 0.25f;
    State.MatchArmSpacing = 0.02f;
    State.MatchArmDiameter = 0.004f;
    State.MatchCapacitance = 22.5f;
    State.MatchImpedance = 50;
    EXPECT_EQ(Printed(),
              Lines({
                  "",
                  "",
                  "FILE: C:\\TMP\\BEAM.KVN       LAST SAVED: 12-01-2026",
                  "TITLE: 2M BEAM     SOURCE: G4ABC",
                  "COMMENTS: TEST",
                  "",
                  "PRINTED 12-20-2026  21:30:00",
                  "ELEMENT NO.     LENGTH       SPACING      DIAMETER ",
                  "   1            1.065         0.000         0.006 ",
                  "   2            1.005         0.400         0.006 ",
                  "   3            0.945         0.700         0.006 ",
                  "NOTE ALL DIMENSIONS IN METERS, WITH SPACES MEASURED FROM THE REFLECTOR ",
                  "BOOM DIAM 0.0500(M)  CORRECTION FACTOR 0.50",
                  "",
                  "FREQUENCY  144.00 (MHz) ",
                  "",
                  "RESULTS AS SAVED",
                  "INPUT IMPEDANCE=  34.40  J   -16.31 OHMS",
                  "FORWARD GAIN=  7.5 dBi",
                  "FRONT-TO-BACK RATIO= 11.2 dB",
                  "",
                  "",
                  "GAMMA MATCH PARAMETERS   ",
                  "ARM DIAMETER (M) 0.0040    SPACING (M) 0.0200  ",
                  "ARM LENGTH (M)  0.250  REQUIRED CAP (pF)    22.5 ",
                  " MATCHING IMPEDANCE   50 ",
              }));
    // Printing changes nothing on the screen or in the design.
    EXPECT_FLOAT_EQ(State.Results.Gain, 7.54f);
}

// The match block of each kind, after the two closing blank lines.
struct MatchCase {
    const char* Type;
    // The lines are held without their CR LF, which Lines adds before the comparison.
    std::vector<std::string> Block;
};

// Test names instead of bytes in failure reports.
void PrintTo(const MatchCase& c, std::ostream* os) {
    *os << c.Type;
}

// Deriving from ReportTest gives each match kind its own SetUp and TearDown, so no match values
// carry over from one kind to the next.
class ReportMatchTest : public ReportTest, public ::testing::WithParamInterface<MatchCase> {};

// Finds the end of the results part and compares everything after it, so a line too many after the
// match block fails as well as a missing one.
TEST_P(ReportMatchTest, PrintsBlock) {
    MakeReference();
    // Only the gain is set: it keeps PrintReport from evaluating the design, and the front-to-back
    // ratio stays zero, which gives the 0.0 dB searched for below.
    State.Results.Gain = 7.54f;
    State.MatchType = GetParam().Type;
    State.MatchArmLength = 0.3f;
    State.MatchArmSpacing = 0.025f;
    State.MatchArmDiameter = 0.0045f;
    // Six characters in a field of eight, where the 22.5 of the gamma test takes four: both must
    // end in the same column.
    State.MatchCapacitance = 1234.5f;
    State.MatchImpedance = 75;
    const std::string printed = Printed();
    // The first CR LF ends the ratio line and the other two are the blank lines that close the
    // report, with or without a match.
    const std::string tail = "FRONT-TO-BACK RATIO=  0.0 dB\r\n\r\n\r\n";
    const size_t at = printed.find(tail);
    // This has to stop the test: npos plus the tail's length would wrap round to a small offset,
    // and the comparison below would then run on the wrong part of the report.
    ASSERT_NE(at, std::string::npos) << printed;
    EXPECT_EQ(printed.substr(at + tail.size()), Lines(GetParam().Block));
}

// TEE and GAMMA differ in the heading alone, FOLDED has no arm length, and an empty type prints no
// block at all.
const MatchCase MatchCases[] = {
    {"TEE",
     {"TEE MATCH PARAMETERS   ", "ARM DIAMETER (M) 0.0045    SPACING (M) 0.0250  ",
      "ARM LENGTH (M)  0.300  REQUIRED CAP (pF)  1234.5 ", " MATCHING IMPEDANCE   75 "}},
    {"GAMMA",
     {"GAMMA MATCH PARAMETERS   ", "ARM DIAMETER (M) 0.0045    SPACING (M) 0.0250  ",
      "ARM LENGTH (M)  0.300  REQUIRED CAP (pF)  1234.5 ", " MATCHING IMPEDANCE   75 "}},
    {"FOLDED",
     {"FOLDED DIPOLE MATCH PARAMETERS   ", "ARM DIAMETER (M) 0.0045    SPACING (M) 0.0250  ",
      "REQUIRED CAP (pF)  1234.5 ", " MATCHING IMPEDANCE   75 "}},
    {"", {}},
};

INSTANTIATE_TEST_SUITE_P(Kinds, ReportMatchTest, ::testing::ValuesIn(MatchCases),
                         [](const auto& info) {
                             // GoogleTest does not accept an empty parameter name, so the case
                             // without a match is called None.
                             return std::string(*info.param.Type ? info.param.Type : "None");
                         });

// The line before the results says which model computed them: the one an
// evaluation recorded, the model chosen when the report has to compute them
// first, or that they were read with the design.
TEST_F(ReportTest, ModelLineSaysWhichModelComputedTheResults) {
    struct ModelCase {
        const char* Name;
        bool HasResults;
        // Used only when HasResults is true. An empty value means that no model was recorded with
        // the results, and the report must then not name the chosen one in its place.
        std::optional<EngineModel> ResultsModel;
        EngineModel Chosen;
        const char* Line;
    };
    const ModelCase cases[] = {
        {"as read from a file", true, std::nullopt, EngineModel::InducedEmf, "RESULTS AS SAVED"},
        {"as read, the moment method chosen", true, std::nullopt, EngineModel::MomentMethod,
         "RESULTS AS SAVED"},
        {"induced EMF", true, EngineModel::InducedEmf, EngineModel::InducedEmf,
         "MODEL: INDUCED EMF"},
        {"moment method", true, EngineModel::MomentMethod, EngineModel::MomentMethod,
         "MODEL: MOMENT METHOD"},
        {"computed first, induced EMF", false, std::nullopt, EngineModel::InducedEmf,
         "MODEL: INDUCED EMF"},
        {"computed first, moment method", false, std::nullopt, EngineModel::MomentMethod,
         "MODEL: MOMENT METHOD"},
    };
    for (const ModelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // GoogleTest sets up the fixture once per test, not per case. Without a restart, the
        // results computed in one case would still be in memory for the next. The last SetUp is
        // matched by GoogleTest's own TearDown.
        TearDown();
        SetUp();
        MakeReference();
        State.Model = c.Chosen;
        if (c.HasResults) State.Results = {7.54f, 11.23f, 34.4f, -16.31f, c.ResultsModel};
        const std::string printed = Printed();
        // The frequency line, its blank line and the start of the impedance line are part of the
        // search, so the model line must stand exactly between them.
        const std::string block =
            "FREQUENCY  144.00 (MHz) \r\n\r\n" + std::string(c.Line) + "\r\nINPUT IMPEDANCE=";
        EXPECT_NE(printed.find(block), std::string::npos) << printed;
    }
}

TEST_F(ReportTest, NoDesignPrintsNothing) {
    // Not even the two leading blank lines go out when there is no design.
    EXPECT_EQ(Printed(), "");
}

TEST_F(ReportTest, NeverSavedPrintsNoFileLine) {
    MakeReference();
    State.Results.Gain = 7.54f;
    const std::string printed = Printed();
    EXPECT_EQ(printed.find("FILE:"), std::string::npos);
    EXPECT_EQ(printed.find("TITLE:"), std::string::npos);
    EXPECT_EQ(printed.find("COMMENTS:"), std::string::npos);
    // Three line ends in a row: the two leading blank lines and the one before the PRINTED line,
    // with the file, title and comment lines left out completely rather than printed empty.
    EXPECT_EQ(printed.substr(0, 6), "\r\n\r\n\r\n");
    EXPECT_EQ(printed.find("BOOM"), std::string::npos);
}

TEST_F(ReportTest, WithoutResultsCalculatesFirst) {
    MakeReference();
    const std::string printed = Printed();
    // The tolerance keeps the gain between 7.534 and 7.546, which prints as 7.5 throughout, so
    // this check and the one on the printed text agree.
    EXPECT_NEAR(State.Results.Gain, 7.54, 0.006);
    EXPECT_NE(printed.find("INPUT IMPEDANCE=  34.40  J   -16.31 OHMS"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("FORWARD GAIN=  7.5 dBi"), std::string::npos) << printed;
}

TEST_F(ReportTest, DesignOutsideModelIsRefused) {
    MakeReference();
    // No results are set, so the report has to evaluate the design and meets the zero diameter
    // there. The refusal must come before the first byte is printed, and must leave the gain at
    // zero.
    State.Design.ElementDiameter[3] = 0;
    EXPECT_EQ(Printed(), "");
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_NE(HeadlessRow(25).find("ELEMENT 3"), std::string::npos) << HeadlessRow(25);
    EXPECT_EQ(State.Results.Gain, 0);
}

// A printer that is not there asks once: the cause stands above the
// question, Continue abandons the report.
TEST_F(ReportTest, PrinterNotReadyAsksOnceAndContinueAbandonsTheReport) {
    const std::string missing = HeadlessFolder() + "/nonexistent/x.prn";
    setenv("KORVANE_PRINTER", missing.c_str(), 1);
    // The tests call this after each change of KORVANE_PRINTER, with false to print where the
    // variable says and with true to go back to the captured printer.
    ResetPrinter(false);
    MakeReference();
    State.Results.Gain = 7.54f;
    HeadlessKeys("");
    // With no keys queued the run stops at the question and gives -1, which leaves rows 24 and 25
    // on the screen to be read. An answered question ends with 0, even when the report was given
    // up.
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), -1);
    EXPECT_NE(HeadlessRow(25).find("Printer not ready"), std::string::npos) << HeadlessRow(25);
    EXPECT_NE(HeadlessRow(24).find(" PRINTER: " + missing + ": No such file or directory"),
              std::string::npos)
        << HeadlessRow(24);

    // Three answers are offered and two must be left over. A report that went on to its next line
    // after Continue would ask again and use up more of them.
    HeadlessKeys("CCC");
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    // The environment belongs to the whole process, so a value left here would reach the tests
    // that follow.
    unsetenv("KORVANE_PRINTER");
    EXPECT_EQ(HeadlessKeysLeft(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 20), " REPORT NOT PRINTED ");
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_FLOAT_EQ(State.Results.Gain, 7.54f);
    ResetPrinter(true);
}

// A cause too long for the row keeps its reason; the file name gives way.
TEST_F(ReportTest, LongPrinterCauseKeepsItsReason) {
    // The folder name of 70 letters makes the cause wider than the row. The start of the path is
    // replaced by three dots, while its end and the system's reason stay readable.
    const std::string missing = HeadlessFolder() + "/" + std::string(70, 'n') + "/x.prn";
    setenv("KORVANE_PRINTER", missing.c_str(), 1);
    ResetPrinter(false);
    MakeReference();
    State.Results.Gain = 7.54f;
    HeadlessKeys("");
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), -1);
    unsetenv("KORVANE_PRINTER");
    const std::string row = HeadlessRow(24);
    EXPECT_EQ(row.substr(4, 13), " PRINTER: ...") << row;
    EXPECT_NE(row.find("n/x.prn: No such file or directory "), std::string::npos) << row;
    ResetPrinter(true);
}

// Retry sends the same line again; the report then ends as printed.
TEST_F(ReportTest, PrinterRetryPrintsTheWholeReport) {
    MakeReference();
    State.Results.Gain = 7.54f;
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    // The output of an undisturbed run is the yardstick for the retried one. The printer is reset
    // afterwards so that its bytes are not counted twice.
    const std::string whole = HeadlessPrinterBytes();
    EXPECT_EQ(HeadlessRow(25).substr(4, 31), " REPORT PRINTED TO KORVANE.PRN ");

    ResetPrinter(true);
    PrinterSimulateOffline(true);
    HeadlessKeys("R");
    // The R is used up by the first question; the printer is still off line, so a second question
    // follows and finds no key.
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), -1);  // asks again while off line
    PrinterSimulateOffline(false);
    HeadlessKeys("R");
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    EXPECT_EQ(HeadlessPrinterBytes(), whole);
}

// A printer command that fails is a printer fault: what it said on its
// standard error stands above the question; Retry runs it again with the
// whole report, Continue gives up the report.
TEST_F(ReportTest, FailingPrinterCommandIsAPrinterFault) {
    struct Case {
        const char* Command;
        const char* Said;
    };
    // The first command reads all its input and fails with a message of its own. The second says
    // nothing, so the message is made from its exit status. For the third, only the words "not
    // found" are checked, because the rest depends on the shell.
    const Case cases[] = {
        {"|echo 'lpr: no printer' >&2; cat >/dev/null; exit 3", "lpr: no printer"},
        {"|exit 3", "the printer command ended with status 3"},
        {"|no-such-printer-command-here", "not found"},
    };
    for (const Case& c : cases) {
        setenv("KORVANE_PRINTER", c.Command, 1);
        ResetPrinter(false);
        MakeReference();
        State.Results.Gain = 7.54f;
        HeadlessKeys("");
        EXPECT_EQ(HeadlessRun([] { PrintReport(); }), -1) << c.Command;
        EXPECT_NE(HeadlessRow(24).find(c.Said), std::string::npos) << HeadlessRow(24);
        EXPECT_NE(HeadlessRow(25).find("Press C to Continue"), std::string::npos) << c.Command;
        // R starts the command again, which fails again, and C then gives up. No key left over
        // means that both questions were asked.
        HeadlessKeys("RC");
        EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0) << c.Command;
        EXPECT_EQ(HeadlessKeysLeft(), 0) << c.Command;
        EXPECT_EQ(HeadlessRow(25).substr(4, 20), " REPORT NOT PRINTED ") << c.Command;
    }
    // A command that works: the report is printed and says where.
    const std::string out = HeadlessFolder() + "/ok.prn";
    const std::string command = "|cat > '" + out + "'";
    setenv("KORVANE_PRINTER", command.c_str(), 1);
    ResetPrinter(false);
    // The design and results are still those of the last case above, as giving up a report leaves
    // them in memory.
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    // The 20 is the 19 characters of " REPORT PRINTED TO " plus the blank that follows the
    // command.
    EXPECT_EQ(HeadlessRow(25).substr(4, 20 + command.size()),
              " REPORT PRINTED TO " + command + " ");
    unsetenv("KORVANE_PRINTER");
    ResetPrinter(true);
}

// While the report goes out (and a printer command is waited for) the
// status line says so: the row as it stands when the printer fails.
std::string RowAtFailure;
// Stands in for HandleError to copy row 25 at the moment of the fault, before a question can
// overwrite it. It answers Continue itself, so the test needs no keys.
ErrorAction NoteRowAndGiveUp(int) {
    RowAtFailure = HeadlessRow(25);
    State.ErrorFlag = True;
    return ErrorAction::Continue;
}

TEST_F(ReportTest, PrintingIsShownWhileWaiting) {
    // The empty string selects the captured printer, set off line, and the other a command that
    // fails. Both ways of failing must find the status line already on the screen.
    for (const char* command : {"", "|exit 3"}) {
        // Cleared in each round, so that a handler that is not called cannot pass with the row of
        // the round before.
        RowAtFailure.clear();
        if (*command) setenv("KORVANE_PRINTER", command, 1);
        ResetPrinter(*command == 0);
        PrinterSimulateOffline(*command == 0);
        InstallErrorHandler(NoteRowAndGiveUp);
        MakeReference();
        State.Results.Gain = 7.54f;
        EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
        EXPECT_EQ(RowAtFailure.find(" PRINTING "), 4u) << command << ": " << RowAtFailure;
        PrinterSimulateOffline(false);
        unsetenv("KORVANE_PRINTER");
    }
    ResetPrinter(true);
}

TEST_F(ReportTest, ReportIsOnePrintJobHandedOverWhenItEnds) {
    // A printer command sees the end of its input when the report is done,
    // not when the program ends.
    const std::string out = HeadlessFolder() + "/job.prn";
    setenv("KORVANE_PRINTER", ("|cat > '" + out + "'").c_str(), 1);
    ResetPrinter(false);
    MakeReference();
    State.Results.Gain = 7.54f;
    EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
    unsetenv("KORVANE_PRINTER");
    // The file is read while the program is still running. It holds the whole report only if
    // PrintReport closed the pipe and waited for the command to finish.
    std::ifstream in(out, std::ios::binary);
    std::stringstream job;
    job << in.rdbuf();
    EXPECT_NE(job.str().find("FORWARD GAIN=  7.5 dBi\r\n"), std::string::npos) << job.str();
    ResetPrinter(true);
}

TEST_F(ReportTest, ShellRunsInterpreter) {
    EXPECT_EQ(HeadlessRun([] { DosShell(); }), 0);
    EXPECT_EQ(HeadlessCommandInterpreterRuns(), 1);
    EXPECT_EQ(HeadlessRow(1).substr(0, 30), "TYPE EXIT TO RETURN TO KORVANE");
    EXPECT_TRUE(CursorVisible());
    // The cursor is left at the start of the row below the message, where the interpreter's own
    // output begins.
    EXPECT_EQ(CursorRow(), 2);
    EXPECT_EQ(CursorColumn(), 1);
}


// A printer file that fails to close may not hold the report whole: whatever
// the answer to the question, the report is said not printed.
TEST_F(ReportTest, FailedCloseOfThePrinterIsNotReportedAsPrinted) {
    const std::string file = HeadlessFolder() + "/x.prn";
    for (const char* answer : {"C", "R"}) {
        SCOPED_TRACE(answer);
        setenv("KORVANE_PRINTER", file.c_str(), 1);
        ResetPrinter(false);
        MakeReference();
        State.Results.Gain = 7.54f;
        // The fault is set again in each round, and only closing fails: the lines themselves have
        // gone out by then.
        PrinterInjectFault(PrinterStep::Close, EIO);
        HeadlessKeys(answer);
        EXPECT_EQ(HeadlessRun([] { PrintReport(); }), 0);
        // One key is enough for either answer. Even after R the run ends with the report said not
        // printed, instead of asking a second time.
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        EXPECT_EQ(HeadlessRow(25).substr(4, 20), " REPORT NOT PRINTED ");
        // The cause can still be read after the report has ended: the file's name followed by the
        // system's text for EIO.
        EXPECT_EQ(PrinterProblem(), file + ": Input/output error");
    }
    unsetenv("KORVANE_PRINTER");
    ResetPrinter(true);
}

}  // namespace
