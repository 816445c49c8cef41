// korvane-calc optimise, generate and tolerance, run as a program: the
// optimised file reads back, meets what the report says when evaluated
// afresh, is never worse than the start and is the same for the same seed;
// generated designs lie inside the model; tolerance percentiles are ordered.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "tests/calc_run.h"
#include "tools/band_goals.h"

// Runs the band subcommands in a test folder and checks their files and reports against the engine
// linked into the test itself. The usual path is Generate10 to write START.KVN, Calc to run a
// subcommand, Load to bring a written file into the shared State, and CalculateDesign or
// EvaluateBand to work the figures out afresh. State holds one design at a time, so what is needed
// of an earlier one is copied out before the next Load. The interrupt test starts the program with
// posix_spawn instead, because it needs the process id to send a signal.
extern char** environ;

namespace {

// Reads in binary, so the CR LF line ends of a design file stay as they are. A file that can't be
// opened gives an empty string and no error, which the callers have to notice by other means.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The number after "key": at or after position from in a JSON text.
double JsonValue(const std::string& json, const std::string& key, size_t from = 0) {
    // A plain text search, so the first match counts even if it lies in a later object; callers
    // pass the position of the object they mean. The 4 covers two quotes, the colon and the space:
    // "p5": and its space are 2 + 4 = 6 characters, and the number starts there.
    const size_t at = json.find("\"" + key + "\": ", from);
    // NaN equals nothing and is neither above nor below a number, so a missing key fails the
    // comparison it is used in.
    if (at == std::string::npos) return std::nan("");
    return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

// Load and Generate10 are the two steps that the tests share. Load reports a bad file with
// ADD_FAILURE and false, since the ASSERT macros can be used only in functions returning void;
// callers wrap it in ASSERT_TRUE to stop there.
class CalcBand : public CalcFolderTest {
  protected:
    // Reads a design file of the folder into State; false when it does not read.
    bool Load(const std::string& name) {
        // The file is read into a record of its own, so State keeps its old design when the
        // reading fails.
        DesignFileRecord record;
        std::string reason;
        if (!ReadDesignFile(ReadAll(dir_ + "/" + name), record, reason)) {
            ADD_FAILURE() << name << ": " << reason;
            return false;
        }
        // The reset has to come before the two copies, so that they are what State holds
        // afterwards.
        ResetState();
        State.Design = record.Design;
        State.Results = record.Results;
        return true;
    }
    // The 10-element 2 m start of the optimiser tests.
    void Generate10() {
        const CalcRun run =
            Calc("generate --mhz 145 --elements 10 --diameter 0.006 --out START.KVN");
        ASSERT_EQ(run.Status, 0) << run.Err;
    }
};

// Elements count from 1: the reflector is 1, the driven element 2 and the directors follow from 3.
// The cases reach from 3 elements to 24, the limits that generate accepts, with and without a boom
// diameter.
TEST_F(CalcBand, GeneratedDesignsLieInsideTheModel) {
    struct Case {
        const char* Arguments;
        int Elements;
    } cases[] = {
        {"--mhz 144.3 --elements 10 --diameter 0.006", 10},
        {"--mhz 432 --elements 24 --diameter 0.004 --boom-diameter 0.02", 24},
        {"--mhz 50.2 --elements 3 --diameter 0.012", 3},
        {"--mhz 1296 --elements 16 --diameter 0.003 --boom-diameter 0.01", 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const CalcRun run = Calc(std::string("generate ") + c.Arguments + " --out G.KVN --json");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("\"model\": \"emf\""), std::string::npos) << run.Out;
        ASSERT_TRUE(Load("G.KVN"));
        EXPECT_EQ(State.Design.ElementCount, c.Elements);
        EXPECT_EQ(ModelProblem(), "");
        EXPECT_EQ(State.Design.ElementSpacing[1], 0);
        // Strictly greater, so no two elements may share a position; the reflector at 0 is the
        // start of the row.
        for (int i = 2; i <= c.Elements; ++i) {
            EXPECT_GT(State.Design.ElementSpacing[i], State.Design.ElementSpacing[i - 1]) << i;
        }
        // Reflector longest, directors tapering.
        EXPECT_GT(State.Design.ElementLength[1], State.Design.ElementLength[2]);
        // Starts at 4 because the first pair of directors is 3 and 4. With 3 elements there is a
        // single director and the loop does not run.
        for (int i = 4; i <= c.Elements; ++i) {
            EXPECT_LE(State.Design.ElementLength[i], State.Design.ElementLength[i - 1]) << i;
        }
        // The report's results are the file's design's, and it beams forward.
        CalculateDesign();
        // CalculateDesign has just replaced the results read from the file. Exact equality of the
        // floats asks the report to print enough digits for the number to read back as the same
        // float.
        EXPECT_EQ(static_cast<float>(JsonValue(run.Out, "gain_dbi")), State.Results.Gain);
        EXPECT_EQ(static_cast<float>(JsonValue(run.Out, "zin_imag")), State.Results.ZinImag);
        EXPECT_GT(State.Results.Gain, 5);
        EXPECT_GT(State.Results.FrontToBack, 5);
    }
    // A conducting boom lengthens every element.
    ASSERT_EQ(Calc("generate --mhz 432 --elements 5 --diameter 0.004 --out A.KVN").Status, 0);
    ASSERT_EQ(Calc("generate --mhz 432 --elements 5 --diameter 0.004 --boom-diameter 0.02 "
                   "--out B.KVN").Status, 0);
    ASSERT_TRUE(Load("A.KVN"));
    // A copy, because the next Load overwrites State.
    const DesignRecord bare = State.Design;
    ASSERT_TRUE(Load("B.KVN"));
    for (int i = 1; i <= 5; ++i) EXPECT_GT(State.Design.ElementLength[i], bare.ElementLength[i]);
    // The comments say which boom the lengths allow for, never a boom of 0 m.
    EXPECT_EQ(bare.Comments, "element diameter 0.004 m, no boom correction");
    EXPECT_EQ(State.Design.Comments, "element diameter 0.004 m, boom diameter 0.02 m");
}

// A file name with a quote or a backslash is escaped in the JSON reports.
TEST_F(CalcBand, OutputNamesAreJsonStrings) {
    Generate10();
    const char* name = "Q\\\"B\\\\.KVN";  // the shell's word for Q"B\.KVN
    // As JSON, the quote and the backslash each get a backslash in front, while the file itself
    // must carry the bare name, as checked below.
    const std::string escaped = "\"out\": \"Q\\\"B\\\\.KVN\"";
    for (const std::string command :
         {std::string("generate --mhz 145 --elements 5 --diameter 0.006 --json --out ") + name,
          std::string("optimise START.KVN --vary L3 --threads 1 --evaluations 10 --json --out ") +
              name}) {
        SCOPED_TRACE(command);
        const CalcRun run = Calc(command);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find(escaped), std::string::npos) << run.Out;
        EXPECT_TRUE(std::filesystem::exists(dir_ + "/Q\"B\\.KVN"));
    }
}

// --model, anywhere on the line, is the model each band subcommand uses and
// names, as the key model of its JSON and in the first line of its table.
TEST_F(CalcBand, EveryBandSubcommandNamesItsModel) {
    Generate10();
    // Key is what the JSON starts with after its brace and Line is the first line of the table, so
    // both are compared at position 0.
    const struct {
        const char* Model;
        const char* Key;
        const char* Line;
    } models[] = {{"emf", "\"model\": \"emf\"", "Model: induced-EMF\n"},
                  {"mom", "\"model\": \"mom\"", "Model: moment-method\n"}};
    const char* commands[] = {
        "generate --mhz 145 --elements 6 --diameter 0.006 --out G.KVN",
        "optimise START.KVN --vary L3 --threads 1 --evaluations 10 --out O.KVN",
        "tolerance START.KVN --length-mm 1 --position-mm 1 --samples 20",
    };
    for (const auto& m : models) {
        for (const char* command : commands) {
            SCOPED_TRACE(std::string(m.Model) + ": " + command);
            // The model stands at the end of the line here and at the front for the JSON run, so
            // both places are tried with each subcommand.
            const CalcRun table = Calc(std::string(command) + " --model " + m.Model);
            ASSERT_EQ(table.Status, 0) << table.Err;
            EXPECT_EQ(table.Out.rfind(m.Line, 0), 0u) << table.Out;
            const CalcRun json = Calc(std::string("--model ") + m.Model + " " + command + " --json");
            ASSERT_EQ(json.Status, 0) << json.Err;
            EXPECT_EQ(json.Out.rfind(std::string("{") + m.Key, 0), 0u) << json.Out;
        }
    }
}

// Looks for a fragment of the message, not the whole. The single quotes in some lines are for the
// shell, which would otherwise take < and > as redirections. START.KVN has 10 elements, which is
// why S10 is the boom length and L11 does not exist.
TEST_F(CalcBand, BadArgumentsGetAClearMessageAndStatusOne) {
    Generate10();
    struct Case {
        const char* Arguments;
        const char* Fragment;
    } cases[] = {
        {"optimise START.KVN --out O.KVN --band 146:144:3", "F2 must not be below F1"},
        {"optimise START.KVN --out O.KVN --require 'swr>=2'", "swr takes <="},
        {"optimise START.KVN --out O.KVN --require 'q<=2'", "unknown figure"},
        {"optimise START.KVN --out O.KVN --maximise swr", "--maximise is gain or fb, not swr"},
        {"optimise START.KVN --out O.KVN --vary S1", "reflector's position (S1) is fixed"},
        {"optimise START.KVN --out O.KVN --vary S10", "S10 is the boom length"},
        {"optimise START.KVN --out O.KVN --vary L11", "elements 1 to 10"},
        {"optimise START.KVN --out O.KVN --threads 0", "--threads"},
        {"optimise START.KVN --out O.KVN --seconds -1", "--seconds"},
        {"optimise START.KVN --out O.KVN --model nec", "--model is emf or mom, not nec"},
        {"optimise START.KVN --band 144:146:3", "--out is needed"},
        {"optimise START.KVN --out O.KVN --z0 0", "line impedance"},
        {"optimise START.KVN --out O.KVN --band", "--band needs a value"},
        {"optimise START.KVN --out O.KVN --out P.KVN", "--out given twice"},
        {"optimise START.KVN --out O.KVN --weight 2", "unknown option --weight"},
        {"optimise START.KVN --out O.KVN --seed 1.5", "--seed 1.5: give a whole number"},
        {"optimise START.KVN --out O.KVN --require 'swr<=1.3' --require 'fb>=x'",
         "the limit must be a number"},
        {"optimise START.KVN --out O.KVN --vary L2-L10,S3-S10",
         "S10 is the boom length, fixed unless --free-boom is given"},
        {"optimise --out O.KVN", "no design file given"},
        {"generate --mhz 145 --elements 10.5 --diameter 0.006 --out G.KVN",
         "--elements 10.5: give a whole number from 3 to 24"},
        {"generate --mhz 145 --elements 10 --diameter 0.006 --out G.KVN START.KVN",
         "unexpected argument START.KVN"},
        {"generate --mhz 145 --elements 30 --diameter 0.006 --out G.KVN", "--elements"},
        {"generate --mhz 0.5 --elements 10 --diameter 0.006 --out G.KVN", "frequency"},
        {"generate --mhz 145 --elements 10 --diameter 0 --out G.KVN", "diameter"},
        {"generate --mhz 145 --elements 10 --out G.KVN", "--diameter is needed"},
        {"tolerance START.KVN --length-mm 1", "--position-mm is needed"},
        {"tolerance START.KVN --length-mm -1 --position-mm 1", "standard deviation"},
        {"tolerance START.KVN --length-mm 1 --position-mm 1 --samples 0", "--samples"},
        {"tolerance START.KVN --length-mm 1 --position-mm 1 --band 1:x:3", "must be numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const CalcRun run = Calc(c.Arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(c.Fragment), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    // A refused line must not leave an output file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/O.KVN"));
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/G.KVN"));

    // A design outside the model is refused by all three.
    std::string bytes = ReadAll(dir_ + "/START.KVN");
    // Finds the first line that ends in the diameter .006 and puts 0 for its 4 characters, leaving
    // the space and the line end alone. The ASSERT stops the test if the file writes the number in
    // another way.
    const size_t line = bytes.find(".006 \r\n");
    ASSERT_NE(line, std::string::npos);
    bytes.replace(line, 4, "0");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the program reads it.
    std::ofstream(dir_ + "/THIN.KVN", std::ios::binary) << bytes;
    for (const char* command : {"optimise THIN.KVN --out O.KVN",
                                "tolerance THIN.KVN --length-mm 1 --position-mm 1"}) {
        const CalcRun run = Calc(command);
        EXPECT_EQ(run.Status, 1) << command;
        EXPECT_NE(run.Err.find("HAS NO DIAMETER"), std::string::npos) << run.Err;
    }
}

// The worked 2 m example, smaller: gain with SWR <= 1.3 over 144-146 MHz.
TEST_F(CalcBand, OptimisedDesignReadsBackMeetsItsReportAndBeatsTheStart) {
    Generate10();
    // Ends in --out and a space, so that the two runs differ only in the file name added to it.
    const std::string args = "optimise START.KVN --band 144:146:3 --maximise gain "
                             "--require 'swr<=1.3' --require 'x<=25' --threads 3 "
                             "--evaluations 30000 --seed 7 --json --out ";
    const CalcRun run = Calc(args + "O1.KVN");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_EQ(run.Err, "") << "no status line without a terminal";
    EXPECT_NE(run.Out.find("\"model\": \"emf\""), std::string::npos);
    EXPECT_NE(run.Out.find("\"goal\": \"swr<=1.3\""), std::string::npos);

    // The same goals as on the command line are built again through the library, so that both
    // designs can be scored here without relying on the report.
    BandGoals goals;
    std::string reason;
    ASSERT_TRUE(ParseBand("144:146:3", goals, reason));
    for (const char* text : {"swr<=1.3", "x<=25"}) {
        BandRequire r;
        ASSERT_TRUE(ParseRequire(text, r, reason));
        goals.Requires.push_back(r);
    }
    ASSERT_TRUE(Load("START.KVN"));
    // Kept for the comparisons below, since State is about to hold the result.
    const DesignRecord start = State.Design;
    BandFigures startFigures;
    ASSERT_TRUE(EvaluateBand(goals, false, startFigures));
    // Scored while State still holds the start; EvaluateBand is given no design and works on
    // State.
    const BandScore startScore = ScoreBand(goals, startFigures);

    ASSERT_TRUE(Load("O1.KVN"));
    EXPECT_EQ(ModelProblem(), "");
    const DesignRecord result = State.Design;
    EXPECT_EQ(result.ElementCount, start.ElementCount);
    EXPECT_EQ(result.Frequency, start.Frequency);
    EXPECT_EQ(result.ElementSpacing[1], start.ElementSpacing[1]);
    EXPECT_EQ(result.ElementSpacing[10], start.ElementSpacing[10]) << "the boom length is kept";
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(result.ElementDiameter[i], start.ElementDiameter[i]);
    // The search may move the elements, but they have to stay in order with no two at the same
    // place.
    for (int i = 2; i <= 10; ++i) EXPECT_GT(result.ElementSpacing[i], result.ElementSpacing[i - 1]);

    // The results the file holds are the design's own, at its frequency (as
    // the file writes them).
    const ResultsRecord stored = State.Results;
    CalculateDesign();
    EXPECT_FLOAT_EQ(stored.Gain, State.Results.Gain);
    EXPECT_FLOAT_EQ(stored.FrontToBack, State.Results.FrontToBack);
    EXPECT_FLOAT_EQ(stored.ZinReal, State.Results.ZinReal);
    EXPECT_FLOAT_EQ(stored.ZinImag, State.Results.ZinImag);

    BandFigures figures;
    ASSERT_TRUE(EvaluateBand(goals, false, figures));
    const BandScore score = ScoreBand(goals, figures);
    // Asks that the start is not better than the result, so an equal score passes.
    EXPECT_FALSE(BetterScore(startScore, score)) << "never worse than the start";
    // Every requirement the report calls met holds afresh, and the figures the
    // report gives are those of the file.
    for (size_t j = 0; j < goals.Requires.size(); ++j) {
        const size_t at = run.Out.find("\"goal\": \"" + goals.Requires[j].Text + "\"");
        ASSERT_NE(at, std::string::npos);
        // The closing brace ends this goal's object; without the cut, a later goal's "met": true
        // could be taken for this one's.
        const size_t end = run.Out.find('}', at);
        const bool met = run.Out.substr(at, end - at).find("\"met\": true") != std::string::npos;
        // An excess of 0 or less counts as met, so a figure exactly at its limit passes. The
        // report has to say so when it is met and also when it is not.
        EXPECT_EQ(met, score.Excess[j] <= 0) << goals.Requires[j].Text;
        EXPECT_FLOAT_EQ(JsonValue(run.Out, "result", at),
                        static_cast<float>(WorstOf(figures, goals.Requires[j].Figure)));
    }
    // This start misses the SWR requirement; the search meets it.
    EXPECT_GT(startScore.Violation, 0);
    EXPECT_EQ(score.Violation, 0);
    // The brace in the search text sets the result object apart from the "result" of each goal,
    // which is followed by a number.
    const size_t resultAt = run.Out.find("\"result\": {");
    ASSERT_NE(resultAt, std::string::npos);
    EXPECT_FLOAT_EQ(JsonValue(run.Out, "objective", resultAt), static_cast<float>(score.Objective));

    // The same seed and threads give the same file; the plain table too.
    const CalcRun again = Calc(args + "O2.KVN");
    ASSERT_EQ(again.Status, 0) << again.Err;
    // O1.KVN was loaded above, so this can't be two empty strings comparing equal. With 3 threads
    // it also asks that the order in which they finish does not show in the file.
    EXPECT_EQ(ReadAll(dir_ + "/O1.KVN"), ReadAll(dir_ + "/O2.KVN"));
}

// A list naming the boom length varies it with --free-boom, and nothing
// outside the list; each model is named in the report.
TEST_F(CalcBand, AnExplicitListWithTheBoomLengthVariesOnlyItsItems) {
    Generate10();
    ASSERT_TRUE(Load("START.KVN"));
    const DesignRecord start = State.Design;
    for (const char* model : {"emf", "mom"}) {
        SCOPED_TRACE(model);
        const CalcRun run = Calc(std::string("--model ") + model +
                                 " optimise START.KVN --band 144:146:3 --require 'swr<=1.3' "
                                 "--vary L2-L10,S3-S10 --free-boom --threads 2 "
                                 "--evaluations 3000 --json --out O.KVN");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find(std::string("\"model\": \"") + model + "\""), std::string::npos)
            << run.Out;
        ASSERT_TRUE(Load("O.KVN"));
        // The list covers lengths 2 to 10 and positions 3 to 10, so the length of element 1 and
        // positions 1 and 2 have to stay exactly as they were.
        EXPECT_EQ(State.Design.ElementLength[1], start.ElementLength[1]);
        EXPECT_EQ(State.Design.ElementSpacing[1], start.ElementSpacing[1]);
        EXPECT_EQ(State.Design.ElementSpacing[2], start.ElementSpacing[2]);
        int changed = 0;
        // Each comparison adds 0 or 1, so this counts the positions that moved. One is enough, as
        // the search need not move them all.
        for (int i = 3; i <= 10; ++i) changed += State.Design.ElementSpacing[i] != start.ElementSpacing[i];
        EXPECT_GT(changed, 0) << "the listed positions are varied";
    }
}

TEST_F(CalcBand, OptimiseOfAnOptimumKeepsItAndSaysSo) {
    Generate10();
    // The maximised figure of a run never falls below the start's, and the
    // text report names the model and each frequency.
    const CalcRun first = Calc("optimise START.KVN --band 145 --vary L3-L5 --threads 2 "
                               "--evaluations 4000 --out O1.KVN");
    ASSERT_EQ(first.Status, 0) << first.Err;
    EXPECT_NE(first.Out.find("Model: induced-EMF"), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("   145.000  start "), std::string::npos) << first.Out;
    EXPECT_NE(first.Out.find("   145.000  result "), std::string::npos) << first.Out;
    ASSERT_TRUE(Load("START.KVN"));
    const DesignRecord start = State.Design;
    ASSERT_TRUE(Load("O1.KVN"));
    for (int i = 1; i <= 10; ++i) {
        // Only lengths 3 to 5 are listed in --vary; the other lengths and all positions must equal
        // the start's exactly.
        if (i < 3 || i > 5) {
            EXPECT_EQ(State.Design.ElementLength[i], start.ElementLength[i]) << i;
        }
        EXPECT_EQ(State.Design.ElementSpacing[i], start.ElementSpacing[i]) << i;
    }
    // From the result again, with a tiny budget: nothing worse comes back.
    const CalcRun second = Calc("optimise O1.KVN --band 145 --vary L3-L5 --threads 2 "
                                "--evaluations 20 --json --out O2.KVN");
    ASSERT_EQ(second.Status, 0) << second.Err;
    const size_t startAt = second.Out.find("\"start\": {");
    const size_t resultAt = second.Out.find("\"result\": {");
    ASSERT_NE(startAt, std::string::npos);
    ASSERT_NE(resultAt, std::string::npos);
    // Both objectives come from the same report and each search begins at its own object. Equal is
    // allowed, for when nothing better is found.
    EXPECT_GE(JsonValue(second.Out, "objective", resultAt),
              JsonValue(second.Out, "objective", startAt));
}

// Ctrl-C (SIGINT) stops the search and still writes the best design so far.
TEST_F(CalcBand, InterruptWritesTheBestSoFar) {
    Generate10();
    const std::string program = KORVANE_BINARY_DIR "/korvane-calc";
    const std::string start = dir_ + "/START.KVN", out = dir_ + "/INT.KVN";
    // The limits of 2000000000 evaluations and 600 seconds are there so that the search is still
    // running when the signal comes.
    std::vector<std::string> words = {program, "optimise", start, "--band", "144:146:3",
                                      "--require", "swr<=1.3", "--threads", "2",
                                      "--evaluations", "2000000000", "--seconds", "600",
                                      "--out", out};
    std::vector<char*> argv;
    // posix_spawn wants writable char pointers. They lead into words, which must not change until
    // the call is done.
    for (std::string& w : words) argv.push_back(w.data());
    // The null pointer marks the end of the argument list.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output, descriptor 1, to a file, which is read once the child has
    // ended.
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // Returns 0 or an error number. environ hands on the test's own environment; POSIX leaves its
    // declaration to the program.
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // Wait until the workers run (the handler is in place before they start).
    const std::string children =
        "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
    bool running = false;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         std::chrono::steady_clock::now() < until;) {
        // Opened anew on each pass to get the present list. If it can't be opened, the loop ends
        // at once with running still false.
        std::ifstream list(children);
        if (!list) break;
        std::string text;
        std::getline(list, text);
        if (text.find_first_not_of(' ') != std::string::npos) {
            running = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!running) {
        kill(pid, SIGKILL);
        // The killed child is waited for, so that it does not stay behind as a zombie when the
        // test is skipped.
        waitpid(pid, nullptr, 0);
        GTEST_SKIP() << "no list of child processes in /proc here";
    }
    kill(pid, SIGINT);
    int status = 0;
    // Returns when the program has ended, so the report and the design file are complete before
    // they are read.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status has a meaning only after a normal end. A program that SIGINT killed, without
    // a handler of its own, would fail here.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string report = ReadAll(dir_ + "/out.txt");
    EXPECT_NE(report.find("(interrupted)"), std::string::npos) << report;
    ASSERT_TRUE(Load("INT.KVN"));
    EXPECT_EQ(ModelProblem(), "");
    EXPECT_EQ(State.Design.ElementCount, 10);
}

TEST_F(CalcBand, TolerancePercentilesAreOrderedAndSensitivitiesFollowTheDesign) {
    Generate10();
    const CalcRun run = Calc("tolerance START.KVN --length-mm 2 --position-mm 3 --samples 400 "
                             "--band 144:146:3 --json --png T.png");
    ASSERT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("\"model\": \"emf\""), std::string::npos);
    for (const char* key : {"gain_dbi", "front_to_back_db", "swr"}) {
        SCOPED_TRACE(key);
        // The brace makes the search find the object of percentiles rather than a plain number
        // under the same key.
        const size_t at = run.Out.find(std::string("\"") + key + "\": {");
        ASSERT_NE(at, std::string::npos);
        const double p5 = JsonValue(run.Out, "p5", at), p50 = JsonValue(run.Out, "p50", at),
                     p95 = JsonValue(run.Out, "p95", at);
        EXPECT_LE(p5, p50);
        EXPECT_LE(p50, p95);
        // Strict, unlike the two before: percentiles that were all the same would be in order too,
        // but would show that the errors had no effect.
        EXPECT_LT(p5, p95) << "the tolerances spread the figures";
    }
    // Each element's sensitivity has the sign of a 1 mm longer element's
    // change of the worst gain, evaluated here.
    BandGoals goals;
    std::string reason;
    ASSERT_TRUE(ParseBand("144:146:3", goals, reason));
    ASSERT_TRUE(Load("START.KVN"));
    const DesignRecord start = State.Design;
    BandFigures figures;
    ASSERT_TRUE(EvaluateBand(goals, false, figures));
    // The worst gain over the three frequencies of the band, from which each element's change is
    // measured.
    const double nominal = WorstOf(figures, BandFigure::Gain);
    size_t at = run.Out.find("\"sensitivity\"");
    ASSERT_NE(at, std::string::npos);
    int checked = 0;
    for (int i = 1; i <= 10; ++i) {
        // The search goes on from the last find, so the elements have to be listed in rising
        // order. The comma keeps 1 from matching the entry of 10.
        at = run.Out.find("\"element\": " + std::to_string(i) + ",", at);
        ASSERT_NE(at, std::string::npos) << i;
        const double perMm = JsonValue(run.Out, "gain_db_per_mm", at);
        // Starts from the unchanged design each time, so that the changes of earlier elements
        // don't add up.
        State.Design = start;
        State.Design.ElementLength[i] += 0.002f;
        ASSERT_TRUE(EvaluateBand(goals, false, figures));
        const double change = WorstOf(figures, BandFigure::Gain) - nominal;
        // Changes up to 0.001 dB are left out, as their sign could turn on rounding alone.
        if (std::fabs(change) > 1e-3) {
            EXPECT_EQ(perMm > 0, change > 0) << "element " << i;
            ++checked;
        }
    }
    // At least 6 of the 10 elements must have been compared, or the loop could pass by skipping
    // them all.
    EXPECT_GT(checked, 5);
    // The picture: a PNG of 800 x 400 pixels.
    const std::string png = ReadAll(dir_ + "/T.png");
    // The height is read from bytes 20 to 23, so the file must be longer than that before it is
    // looked into.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // PNG stores numbers with the highest byte first. The casts to unsigned char keep a byte above
    // 127 from turning negative: 400 is 0, 0, 1, 144, and 1 * 256 + 144 gives 400 only with 144
    // positive.
    auto be32 = [&](size_t p) {
        return (static_cast<unsigned char>(png[p]) << 24) | (static_cast<unsigned char>(png[p + 1]) << 16) |
               (static_cast<unsigned char>(png[p + 2]) << 8) | static_cast<unsigned char>(png[p + 3]);
    };
    // 8 bytes of signature, 4 of chunk length and 4 of chunk type come first, so the width is at
    // 16 and the height at 20.
    EXPECT_EQ(be32(16), 800u);
    EXPECT_EQ(be32(20), 400u);

    // Without tolerances every sample is the design itself.
    const CalcRun exact = Calc("tolerance START.KVN --length-mm 0 --position-mm 0 --samples 20 "
                               "--band 144:146:3 --json");
    ASSERT_EQ(exact.Status, 0) << exact.Err;
    const size_t gainAt = exact.Out.find("\"gain_dbi\": {");
    // With both deviations 0 the 5th and the 95th percentile must both be the nominal worst gain
    // worked out above, so the samples have no spread at all.
    EXPECT_FLOAT_EQ(JsonValue(exact.Out, "p5", gainAt), static_cast<float>(nominal));
    EXPECT_FLOAT_EQ(JsonValue(exact.Out, "p95", gainAt), static_cast<float>(nominal));
    EXPECT_EQ(JsonValue(exact.Out, "refused"), 0);
}

}  // namespace
