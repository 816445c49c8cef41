// korvane-calc's command line: the parser on a small table of its own, and the
// program's misuses, help texts and global options run as a program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "calc/arguments.h"
#include "calc/commands.h"
#include "tests/calc_run.h"

namespace {

// Checks the command line in two ways: in process, on the small table Small, and on the finished
// program through Calc, which gives back status, output and error text. Parse is the short way
// into ParseCalcArguments for lines written by hand; the random test calls the parser directly
// with the program's real table. The parser reads a line by the rows of a table and CalcHelp
// prints the same rows, so a change to Small changes the expected reasons and help texts below.
// NoHandler fills the handler column of the rows, and no test calls it.
int NoHandler(const CalcArguments&) {
    return 0;
}

// A table as a new subcommand would be added to the program's: one row each.
const CalcProgram Small{
    {
        {"",
         "",
         {{"FILE", "no file given"}},
         {{"--json", CalcValueKind::Flag, nullptr, "json"}},
         "The default.\n",
         NoHandler},
        {"run",
         "runs",
         {{"IN", "IN is needed"}, {"OUT", "OUT is needed"}},
         {
             {"--count", CalcValueKind::Number, "N", "how many", true},
             {"--name", CalcValueKind::Text, "NAME", "a name"},
             {"--shape", CalcValueKind::Choice, "round|square|flat", "a shape"},
             {"--quiet", CalcValueKind::Flag, nullptr,
              "says nothing at all while it runs, not even when it is done with all it was "
              "asked to do"},
         },
         "Runs.\n",
         NoHandler},
    },
    {{"--level", CalcValueKind::Choice, "low|high", "the level"}},
    "The end.\n",
};

// One parse kept whole: the verdict, the reason for a refusal and what was read. The tests look at
// Arguments after a refusal too, since Command is expected to be set even then.
struct Parsed {
    bool Ok;
    std::string Reason;
    CalcArguments Arguments;
};

// Puts a program name before the words, as main receives it, so the words start at argv[1]. An
// empty list gives an argument count of 1, which is the first misuse case.
Parsed Parse(const std::vector<const char*>& words) {
    std::vector<const char*> argv{"korvane-calc"};
    argv.insert(argv.end(), words.begin(), words.end());
    Parsed parsed;
    // The count is taken after the insert and includes the program name: Parse({"run"}) passes 2.
    // Unlike in main, no null pointer follows the last word, so the parser has to stop by the
    // count. Ok has no value before this line.
    parsed.Ok = ParseCalcArguments(Small, static_cast<int>(argv.size()), argv.data(),
                                   parsed.Arguments, parsed.Reason);
    return parsed;
}

TEST(CalcParser, ReadsOptionsAndPositionalsInAnyOrder) {
    // One line mixes a global option before the subcommand with options between the positionals.
    // -3.5 has to be read as a value although it starts with a dash, the lone - as a positional,
    // and HIGH and Square as choices written in another case.
    const Parsed p = Parse({"--level", "HIGH", "run", "a", "--count", "-3.5", "--shape", "Square",
                            "--quiet", "-", "--name", "x"});
    ASSERT_TRUE(p.Ok) << p.Reason;
    EXPECT_STREQ(p.Arguments.Command->Name, "run");
    EXPECT_EQ(p.Arguments.Positionals, (std::vector<std::string>{"a", "-"}));
    EXPECT_EQ(CalcNumberOf(p.Arguments, "--count", 0), -3.5);
    // A choice comes back as its place in the list between the bars, counted from 0: Square is 1
    // in round|square|flat, as HIGH is 1 in low|high. The fallback -1 is no place in a list, so it
    // can't pass for an answer.
    EXPECT_EQ(CalcChoiceOf(p.Arguments, "--shape", -1), 1);
    EXPECT_EQ(CalcTextOf(p.Arguments, "--shape"), "Square");  // as typed
    EXPECT_EQ(CalcChoiceOf(p.Arguments, "--level", -1), 1);
    EXPECT_TRUE(CalcHas(p.Arguments, "--quiet"));
    EXPECT_EQ(CalcTextOf(p.Arguments, "--name"), "x");
    // --json stands in the first row and not in that of run; asking for it here must answer false
    // rather than fail.
    EXPECT_FALSE(CalcHas(p.Arguments, "--json"));
    EXPECT_FALSE(p.Arguments.Help);

    // Without a subcommand's word: the first row; "--" ends the options.
    const Parsed first = Parse({"--", "--json"});
    ASSERT_TRUE(first.Ok) << first.Reason;
    EXPECT_STREQ(first.Arguments.Command->Name, "");
    // After -- the word --json is the FILE of the first row, so the flag of the same name stays
    // unset.
    EXPECT_EQ(first.Arguments.Positionals, (std::vector<std::string>{"--json"}));
    EXPECT_FALSE(CalcHas(first.Arguments, "--json"));
    // An option that was not given yields the caller's fallback. 7 lies outside the two places of
    // low|high, so it can only be the fallback.
    EXPECT_EQ(CalcChoiceOf(first.Arguments, "--level", 7), 7);
}

// Several cases fix which fault is reported when a line has more than one. run alone lacks IN, OUT
// and --count, and the reason names IN; with both positionals there it names --count. In f.kvn g
// the second word is the surplus one, while in f g and runn a b the first word is called an
// unknown subcommand.
TEST(CalcParser, EveryMisuseHasItsReason) {
    // Command is the name of the row expected after the refusal, which the program needs to point
    // to the right help. The empty name is the first row, expected also when the subcommand is
    // misspelt.
    const struct {
        std::vector<const char*> Words;
        const char* Command;
        const char* Reason;
    } cases[] = {
        {{}, "", "no file given"},
        {{"f.kvn", "g"}, "", "unexpected argument g"},
        {{"--jsn", "f"}, "", "unknown option --jsn"},
        {{"--json", "--json", "f"}, "", "--json given twice"},
        {{"--level"}, "", "--level needs a value"},
        {{"--level", "mid", "f"}, "", "--level is low or high, not mid"},
        {{"--level", "low", "f", "g"}, "", "unknown subcommand f"},
        {{"run"}, "run", "IN is needed"},
        {{"run", "a", "--count", "2"}, "run", "OUT is needed"},
        {{"run", "a", "b"}, "run", "--count is needed"},
        {{"run", "a", "b", "c", "--count", "2"}, "run", "unexpected argument c"},
        {{"run", "a", "b", "--count"}, "run", "--count needs a value"},
        {{"run", "a", "b", "--count", "--quiet"}, "run", "--count needs a value"},
        {{"run", "a", "b", "--count", "2", "--name", ""}, "run", "--name needs a value"},
        {{"run", "a", "b", "--count", "two"}, "run", "--count: not a number: two"},
        {{"run", "a", "b", "--count", "1e999"}, "run", "--count: not a number: 1e999"},
        {{"run", "a", "b", "--count", "2", "--shape", "oval"},
         "run",
         "--shape is round, square or flat, not oval"},
        {{"run", "a", "b", "--count", "2", "--json"}, "run", "unknown option --json"},
        {{"runn", "a", "b"}, "", "unknown subcommand runn"},
    };
    // Among the values tried, an option's name is not taken as the value of --count, an empty word
    // counts as no value, and 1e999 is refused because it is too large for a double.
    for (const auto& c : cases) {
        std::string line;
        for (const char* word : c.Words) line += std::string(word) + " ";
        SCOPED_TRACE(line);
        const Parsed p = Parse(c.Words);
        EXPECT_FALSE(p.Ok);
        EXPECT_EQ(p.Reason, c.Reason);
        // Fatal, because the next line reads through the pointer.
        ASSERT_NE(p.Arguments.Command, nullptr);
        EXPECT_STREQ(p.Arguments.Command->Name, c.Command);
    }
}

// Help wins over misuse: run --count x --help lacks IN and OUT and has a count that is no number,
// yet the line is accepted with Help set. Whoever finds Help set must not count on positionals or
// required options being there.
TEST(CalcParser, HelpWinsAnywhereBeforeTheEndOfOptions) {
    for (const std::vector<const char*>& words : {std::vector<const char*>{"--help"},
                                                  {"-h", "run"},
                                                  {"run", "--count", "x", "--help"},
                                                  {"--level", "low", "run", "-h"}}) {
        const Parsed p = Parse(words);
        EXPECT_TRUE(p.Ok) << p.Reason;
        EXPECT_TRUE(p.Arguments.Help);
    }
    // The row is known beside Help, so the help of run can be shown instead of the overall one.
    EXPECT_STREQ(Parse({"run", "-h"}).Arguments.Command->Name, "run");
    EXPECT_FALSE(Parse({"--", "--help"}).Arguments.Help);
}

// The usage lines wrap under the subcommand's first word, the option texts
// under their column.
TEST(CalcParser, HelpIsMadeFromTheTable) {
    // A null command asks for the overall text. The usage of run is 75 characters long up to
    // --shape; a space and [--quiet] would make it 85, so they go to the next line, indented by 24
    // to stand under --count. Option texts start after 20 characters: 2 spaces, the 16 of --level
    // low|high and 2 more spaces.
    EXPECT_EQ(CalcHelp(Small, nullptr),
              "Usage: korvane-calc [--json] FILE\n"
              "       korvane-calc run --count N [--name NAME] [--shape round|square|flat]\n"
              "                        [--quiet] IN OUT\n"
              "The default.\n"
              "  --json            json\n"
              "Subcommands (korvane-calc SUBCOMMAND --help tells more):\n"
              "  run  runs\n"
              "Options of every subcommand:\n"
              "  --level low|high  the level\n"
              "  --help            show this text\n"
              "The end.\n");
    // The help of one row has a column of its own: --shape round|square|flat takes 25 characters,
    // so the texts start after 29. The first line of the --quiet text ends at 77, and the next
    // word would bring it to 80, past the 79 that the terminal test below allows.
    EXPECT_EQ(CalcHelp(Small, &Small.Commands[1]),
              "Usage: korvane-calc run --count N [--name NAME] [--shape round|square|flat]\n"
              "                        [--quiet] IN OUT\n"
              "Runs.\n"
              "Options:\n"
              "  --count N                  how many\n"
              "  --name NAME                a name\n"
              "  --shape round|square|flat  a shape\n"
              "  --quiet                    says nothing at all while it runs, not even when\n"
              "                             it is done with all it was asked to do\n"
              "Options of every subcommand:\n"
              "  --level low|high           the level\n"
              "  --help                     show this text\n");
    // The first row is chosen by no word at all, so its own help and the overall text have to be
    // the same.
    EXPECT_EQ(CalcHelp(Small, &Small.Commands[0]), CalcHelp(Small, nullptr));
}

// Random lines over the program's own words: a line is either refused with
// one of the parser's reasons, or read so that every positional and required
// option is there, and writing the reading out again reads the same.
TEST(CalcParser, RandomLinesAreReadOrRefusedConsistently) {
    // The program's real table is used, so a new subcommand or option joins the random lines
    // without a change here.
    const CalcProgram& program = KorvaneCalc();
    std::vector<std::string> vocabulary = {"-",   "--", "REF.KVN", "x.png",  "12",  "-3",
                                           "abc", "",   "E",       "linear", "MOM", "tee"};
    for (const CalcCommand& command : program.Commands) {
        if (*command.Name) vocabulary.push_back(command.Name);
        for (const CalcOption& option : command.Options) vocabulary.push_back(option.Name);
    }
    for (const CalcOption& option : program.Globals) vocabulary.push_back(option.Name);
    // A missing positional is reported in the table's own words, which fit no fixed pattern, so
    // these texts are gathered for isReason.
    std::vector<std::string> missing;
    for (const CalcCommand& command : program.Commands) {
        for (const CalcPositional& positional : command.Positionals) {
            missing.push_back(positional.Missing);
        }
    }
    // Knows a reason by its fixed part, since the rest quotes the line. "--to: not a number: abc"
    // is found by its middle, and "--model is emf or mom, not fdtd" by the comma and "not" before
    // the refused word. A new kind of reason in the parser has to be added here.
    auto isReason = [&](const std::string& reason) {
        auto starts = [&](const char* text) { return reason.rfind(text, 0) == 0; };
        auto ends = [&](const std::string& text) {
            // The sizes are compared first: with a reason shorter than the ending, the unsigned
            // subtraction would wrap round.
            return reason.size() >= text.size() &&
                   reason.compare(reason.size() - text.size(), text.size(), text) == 0;
        };
        return starts("unexpected argument ") || starts("unknown option ") ||
               starts("unknown subcommand ") || ends(" given twice") || ends(" needs a value") ||
               ends(" is needed") || reason.find(": not a number: ") != std::string::npos ||
               reason.find(", not ") != std::string::npos ||
               std::find(missing.begin(), missing.end(), reason) != missing.end();
    };
    // The seed is fixed and the C++ standard lays down this generator's sequence, so a failing
    // line comes back on the next run as long as the vocabulary stays the same.
    std::mt19937 random(20261221);
    int read = 0;
    for (int line = 0; line < 20000; ++line) {
        std::vector<std::string> words;
        // 0 to 8 words, so the empty line is tried too.
        const int count = static_cast<int>(random() % 9);
        for (int w = 0; w < count; ++w) words.push_back(vocabulary[random() % vocabulary.size()]);
        std::vector<const char*> argv{"korvane-calc"};
        // These pointers lead into words, which must not change while argv is in use.
        for (const std::string& word : words) argv.push_back(word.c_str());
        std::string joined;
        for (const std::string& word : words) joined += "'" + word + "' ";
        SCOPED_TRACE(joined);
        CalcArguments arguments;
        std::string reason;
        const bool ok = ParseCalcArguments(program, static_cast<int>(argv.size()), argv.data(),
                                           arguments, reason);
        ASSERT_NE(arguments.Command, nullptr);
        if (!ok) {
            ASSERT_TRUE(isReason(reason)) << reason;
            continue;
        }
        // A help line may lack positionals and required options, so the checks below don't apply
        // to it, and it is not counted as read.
        if (arguments.Help) continue;
        ++read;
        const CalcCommand& command = *arguments.Command;
        // Each positional of a row is needed and a surplus one is refused, so an accepted line has
        // exactly as many as its row.
        ASSERT_EQ(arguments.Positionals.size(), command.Positionals.size());
        for (const CalcOption& option : command.Options) {
            if (option.Required) {
                EXPECT_TRUE(CalcHas(arguments, option.Name)) << option.Name;
            }
        }
        // Written out again: the subcommand, each option and value, then the
        // positionals after "--".
        std::vector<std::string> again;
        // A row with an empty name is written by leaving the word out, since an empty word would
        // be one more argument.
        if (*command.Name) again.push_back(command.Name);
        for (const CalcArguments::Given& given : arguments.Options) {
            again.push_back(given.Option->Name);
            // A flag takes no value, and writing one out would put a surplus word on the line.
            if (given.Option->Kind != CalcValueKind::Flag) again.push_back(given.Value);
        }
        // A positional may begin with a dash or look like an option if it stood after -- in the
        // random line; this keeps it a positional in the second reading.
        again.push_back("--");
        for (const std::string& positional : arguments.Positionals) again.push_back(positional);
        std::vector<const char*> argv2{"korvane-calc"};
        for (const std::string& word : again) argv2.push_back(word.c_str());
        CalcArguments second;
        ASSERT_TRUE(ParseCalcArguments(program, static_cast<int>(argv2.size()), argv2.data(),
                                       second, reason))
            << reason;
        // These are pointers: both readings must lead to the same row of the table, and below to
        // the same option entries.
        EXPECT_EQ(second.Command, arguments.Command);
        EXPECT_EQ(second.Positionals, arguments.Positionals);
        ASSERT_EQ(second.Options.size(), arguments.Options.size());
        for (size_t i = 0; i < second.Options.size(); ++i) {
            EXPECT_EQ(second.Options[i].Option, arguments.Options[i].Option);
            EXPECT_EQ(second.Options[i].Value, arguments.Options[i].Value);
        }
    }
    // The lines exercise both ways.
    EXPECT_GT(read, 100);
}

// ---- The program itself ----

class CalcCommandLine : public CalcReferenceTest {};

// Runs the program once for each case and compares the whole error line to the letter: program
// name, subcommand if one was found, reason, and the help to ask for. In --model mom nec the
// subcommand has to be found behind a global option and its value.
TEST_F(CalcCommandLine, EveryMisuseGetsItsMessageAndStatusOne) {
    const struct {
        const char* Arguments;
        const char* Message;
    } cases[] = {
        {"nec REF.KVN extra", "nec: unexpected argument extra (see korvane-calc nec --help)"},
        {"nec", "nec: no design file given (see korvane-calc nec --help)"},
        {"sweep REF.KVN --from 140 --to 148 --png",
         "sweep: --png needs a value (see korvane-calc sweep --help)"},
        {"sweep REF.KVN --png --from 140 --to 148",
         "sweep: --png needs a value (see korvane-calc sweep --help)"},
        {"sweep REF.KVN --from 140 --to 148 --wrong",
         "sweep: unknown option --wrong (see korvane-calc sweep --help)"},
        {"sweep REF.KVN --from 140 --to abc",
         "sweep: --to: not a number: abc (see korvane-calc sweep --help)"},
        {"sweep REF.KVN --from 140", "sweep: --to is needed (see korvane-calc sweep --help)"},
        {"sweep REF.KVN --from 140 --from 141 --to 148",
         "sweep: --from given twice (see korvane-calc sweep --help)"},
        {"sweep --from 140 --to 148",
         "sweep: no design file given (see korvane-calc sweep --help)"},
        {"", "no design file given (see korvane-calc --help)"},
        {"REF.KVN REF.KVN", "unexpected argument REF.KVN (see korvane-calc --help)"},
        {"--json --json REF.KVN", "--json given twice (see korvane-calc --help)"},
        {"--frob REF.KVN", "unknown option --frob (see korvane-calc --help)"},
        {"sweeep REF.KVN --from 140 --to 148",
         "unknown subcommand sweeep (see korvane-calc --help)"},
        {"match", "match: gamma, tee or folded is needed (see korvane-calc match --help)"},
        {"match gamma", "match: no design file given (see korvane-calc match --help)"},
        {"match gamma REF.KVN REF.KVN",
         "match: unexpected argument REF.KVN (see korvane-calc match --help)"},
        {"match delta REF.KVN",
         "match: not a kind of match: delta (gamma, tee or folded) (see korvane-calc match "
         "--help)"},
        {"pattern --png", "pattern: --png needs a value (see korvane-calc pattern --help)"},
        {"pattern --png x.png --plot bar REF.KVN",
         "pattern: --plot is polar or linear, not bar (see korvane-calc pattern --help)"},
        {"prn2png IN.PRN",
         "prn2png: give a printer file and a PNG file (see korvane-calc prn2png --help)"},
        {"prn2png A B C", "prn2png: unexpected argument C (see korvane-calc prn2png --help)"},
        {"--model", "--model needs a value (see korvane-calc --help)"},
        {"--model fdtd REF.KVN", "--model is emf or mom, not fdtd (see korvane-calc --help)"},
        {"sweep REF.KVN --from 140 --to 148 --model",
         "sweep: --model needs a value (see korvane-calc sweep --help)"},
        {"--model mom nec", "nec: no design file given (see korvane-calc nec --help)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const CalcRun run = Calc(c.Arguments);
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(run.Err, std::string("korvane-calc: ") + c.Message + "\n");
    }
    // One case names x.png along with a wrong --plot, so the line must be refused before the
    // picture is begun.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.png"));
}

// Walks the real table, so each row's help is checked both as the program prints it and as
// CalcHelp makes it.
TEST_F(CalcCommandLine, EachHelpIsTheTablesAndFitsTheTerminal) {
    const CalcProgram& program = KorvaneCalc();
    for (const CalcCommand& command : program.Commands) {
        const std::string name = command.Name;
        SCOPED_TRACE(name);
        const CalcRun run = Calc(name + " --help");
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(run.Out, CalcHelp(program, &command));
        // -h before the name has to give the same text as --help after it.
        EXPECT_EQ(Calc("-h " + name).Out, run.Out);
        for (const CalcOption& option : command.Options) {
            EXPECT_NE(run.Out.find(option.Name), std::string::npos) << option.Name;
        }
        for (const CalcOption& option : program.Globals) {
            EXPECT_NE(run.Out.find(option.Name), std::string::npos) << option.Name;
        }
        for (const CalcPositional& positional : command.Positionals) {
            EXPECT_NE(run.Out.find(positional.Name), std::string::npos) << positional.Name;
        }
        // A text added to the table that can't be wrapped to 79 characters fails here.
        for (const std::string& line : TextLines(run.Out)) EXPECT_LE(line.size(), 79u) << line;
    }
    const std::string overall = Calc("--help").Out;
    for (const CalcCommand& command : program.Commands) {
        // With an empty name this looks just for the program name and a space.
        EXPECT_NE(overall.find("korvane-calc " + std::string(command.Name)), std::string::npos);
        EXPECT_NE(overall.find(command.Summary), std::string::npos);
    }
}

// The model given anywhere on the line reaches every JSON output as "model",
// and the comparison with nec2c names it.
TEST_F(CalcCommandLine, ModelIsGlobalAndEveryJsonSaysIt) {
    // These lines leave --model out, so the loop below can put it at the front and at the end and
    // compare the two.
    std::vector<std::string> outputs = {
        "--json REF.KVN",
        "pattern --json REF.KVN",
        "match gamma REF.KVN --json",
        "match tee REF.KVN --json --from 143 --to 145 --points 3",
    };
    // nec2c is a separate program. The shell answers 0 when it finds it, and the checks that need
    // it run only then.
    const bool nec2c = std::system("command -v nec2c >/dev/null 2>&1") == 0;
    if (nec2c) outputs.push_back("--nec2c --json REF.KVN");
    const CalcOption* model = nullptr;
    for (const CalcOption& option : KorvaneCalc().Globals) {
        if (std::string(option.Name) == "--model") model = &option;
    }
    ASSERT_NE(model, nullptr);
    // Ties the two names tried below to the table: a further model fails here until the loop tries
    // it too.
    ASSERT_STREQ(model->Value, "emf|mom");
    for (const std::string& arguments : outputs) {
        SCOPED_TRACE(arguments);
        const CalcRun plain = Calc(arguments);
        ASSERT_EQ(plain.Status, 0) << plain.Err;
        // rfind with position 0 matches only at the very start, so model has to be the first key.
        EXPECT_EQ(plain.Out.rfind("{\"model\": \"emf\", ", 0), 0u) << plain.Out.substr(0, 60);
        for (const std::string choice : {"emf", "mom"}) {
            const CalcRun before = Calc("--model " + choice + " " + arguments);
            const CalcRun after = Calc(arguments + " --model " + choice);
            EXPECT_EQ(before.Status, 0) << before.Err;
            EXPECT_EQ(before.Out.rfind("{\"model\": \"" + choice + "\", ", 0), 0u);
            EXPECT_EQ(after.Out, before.Out);
        }
    }
    // The default model's text stays as it was; the moment method's figures
    // are its own and the last line names it.
    const std::vector<std::string> emfLines = TextLines(Calc("--model emf REF.KVN").Out);
    const std::vector<std::string> momLines = TextLines(Calc("--model mom REF.KVN").Out);
    EXPECT_EQ(emfLines, TextLines(Calc("REF.KVN").Out));
    ASSERT_EQ(momLines.size(), emfLines.size() + 1);
    EXPECT_EQ(momLines.back(), "Model: moment-method");
    EXPECT_NE(momLines[2], emfLines[2]);
    if (nec2c) {
        EXPECT_EQ(TextLines(Calc("--nec2c REF.KVN").Out)[0],
                  "REF.KVN: 3 elements at 144 MHz, KORVANE's induced-EMF model");
        EXPECT_EQ(TextLines(Calc("--nec2c --model MOM REF.KVN").Out)[0],
                  "REF.KVN: 3 elements at 144 MHz, KORVANE's moment-method model");
    }
    // Every subcommand takes it.
    for (const CalcCommand& command : KorvaneCalc().Commands) {
        // --help spares the subcommands their required arguments, so one form of line fits them
        // all.
        const CalcRun run = Calc(std::string(command.Name) + " --model mom --help");
        EXPECT_EQ(run.Status, 0) << command.Name;
    }
    const CalcRun deck = Calc("nec --model mom REF.KVN");
    EXPECT_EQ(deck.Status, 0) << deck.Err;
    // nec takes the option, but its output has to be the same as without it.
    EXPECT_EQ(deck.Out, Calc("nec REF.KVN").Out);
}

// "--" lets a file name begin with "-"; "-" is standard input.
TEST_F(CalcCommandLine, EndOfOptionsAndStandardInput) {
    // The copy has the same bytes, so a difference in the output could only come from how the name
    // is read.
    std::filesystem::copy_file(dir_ + "/REF.KVN", dir_ + "/-r.kvn");
    const CalcRun named = Calc("REF.KVN");
    ASSERT_EQ(named.Status, 0) << named.Err;
    const CalcRun dashed = Calc("-- -r.kvn");
    EXPECT_EQ(dashed.Status, 0) << dashed.Err;
    EXPECT_EQ(dashed.Out, named.Out);
    // A shell does the redirection; the program itself sees only nec and the lone dash.
    const CalcRun piped = Calc("nec - < REF.KVN");
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, Calc("nec REF.KVN").Out);
}

}  // namespace
