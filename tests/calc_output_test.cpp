// korvane-calc's outputs when they cannot be written: standard output on a
// full device, and output files on a file system that refuses more bytes.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/calc_run.h"

namespace {

#if KORVANE_HAVE_PNG
// Runs korvane-calc with its outputs blocked and checks the exit status, the message and what is
// left on disk; a last test compares the keys of JSON outputs with the help texts. The fixture
// supplies a folder with the design REF.KVN, and Calc returns status, standard output and standard
// error together. Each blocked run follows a run of the same arguments that succeeded, so a
// mistyped argument cannot pass for a write failure. The file size limit holds for the whole
// process and is therefore kept around a single run.
constexpr bool HavePng = true;
#else
constexpr bool HavePng = false;
#endif

class CalcOutput : public CalcReferenceTest {};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, just as an empty file does.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(CalcOutput, StandardOutputThatCannotBeWrittenIsStatusOne) {
    // Writes to this Linux device fail with "no space left", which stands in for a full disk
    // without filling one.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    std::vector<std::string> cases = {
        "REF.KVN",
        "--json REF.KVN",
        "pattern REF.KVN",
        "pattern --json REF.KVN",
        "match gamma REF.KVN",
        "match gamma REF.KVN --json --from 140 --to 148",
        "match gamma REF.KVN --from 140 --to 148",
        "sweep REF.KVN --from 140 --to 148",
        "nec REF.KVN",
        "--help",
        "pattern --help",
    };
    // The shell's lookup returns 0 if nec2c is on the PATH; without it the two cases that run it
    // are left out.
    if (std::system("command -v nec2c >/dev/null 2>&1") == 0) {
        cases.push_back("--nec2c REF.KVN");
        cases.push_back("--nec2c --json REF.KVN");
    }
    for (const std::string& arguments : cases) {
        SCOPED_TRACE(arguments);
        ASSERT_EQ(Calc(arguments).Status, 0);
        // The redirection is part of the shell command, so the program's standard output goes to
        // the device and the pipe that Calc reads stays empty. Standard error still goes to its
        // own file.
        const CalcRun run = Calc(arguments + " > /dev/full");
        EXPECT_EQ(run.Status, 1);
        EXPECT_EQ(run.Err, "korvane-calc: standard output: CANNOT BE WRITTEN\n");
    }
}

// The file size limit of this process (and of the programs it starts) for a
// while, with the signal of an exceeded limit ignored: writes beyond it fail
// (EFBIG) as on a full disk.
struct FileSizeLimit {
    rlimit Saved{};
    void (*SavedSignal)(int) = SIG_DFL;
    bool Set = false;
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &Saved) != 0) return;
        rlimit limit = Saved;
        // Lowering just the soft limit lets the destructor raise it again without privileges; a
        // lowered hard limit could not be raised back.
        limit.rlim_cur = bytes;
        // By default SIGXFSZ ends the process. An ignored signal stays ignored in programs started
        // from here, so korvane-calc sees a failed write and can report it. It is ignored before
        // the limit is lowered.
        SavedSignal = std::signal(SIGXFSZ, SIG_IGN);
        Set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal does, so the default action is not in force while
        // the low limit still is.
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, SavedSignal);
    }
};

// Names of the direct entries, without their contents. The set makes two listings comparable
// whatever order the directory returns them in.
std::set<std::string> FolderNames(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// An output file that cannot be written whole leaves the old file as it was
// and no partial file beside it.
TEST_F(CalcOutput, OutputFilesAreWrittenWholeOrNotAtAll) {
    struct Case {
        const char* Arguments;
        const char* Output;
        bool Png;
    } cases[] = {
        {"sweep REF.KVN --from 100 --to 200 --points 500 --touchstone OUT.S1P", "OUT.S1P", false},
        {"sweep REF.KVN --from 140 --to 148 --png OUT.PNG", "OUT.PNG", true},
        {"pattern --png OUT.PNG REF.KVN", "OUT.PNG", true},
    };
    // Short enough to differ plainly from a real output, which has to exceed 2048 bytes.
    const std::string old = "! the file before\n";
    for (const Case& c : cases) {
        if (c.Png && !HavePng) continue;  // no PNG is written at all
        SCOPED_TRACE(c.Arguments);
        const std::string output = dir_ + "/" + c.Output;
        // Written whole, the file is larger than the limit below.
        ASSERT_EQ(Calc(c.Arguments).Status, 0);
        // Twice the 1024 bytes allowed below, so the second run must meet the limit while writing.
        ASSERT_GT(std::filesystem::file_size(output), 2048u);
        // The temporary stream closes at the end of this statement, so the old text is on disk
        // before the next run.
        std::ofstream(output, std::ios::binary | std::ios::trunc) << old;
        // Taken after the first run, so the stderr.txt that Calc writes is already in the list and
        // does not count as a new file.
        const std::set<std::string> before = FolderNames(dir_);
        CalcRun run;
        {
            // The block ends the limit before the checks, so the test's own reports are written
            // without it. The skip below leaves through the destructor as well.
            FileSizeLimit limit(1024);
            if (!limit.Set) GTEST_SKIP() << "the file size limit cannot be set";
            run = Calc(c.Arguments);
        }
        EXPECT_EQ(run.Status, 1);
        EXPECT_NE(run.Err.find(std::string("korvane-calc: ") + c.Output + ": "), std::string::npos)
            << run.Err;
        // The message is compared in capitals because its letter case differs between outputs.
        std::string upper = run.Err;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_NE(upper.find("CANNOT BE WRITTEN"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadAll(output), old);
        EXPECT_EQ(FolderNames(dir_), before);
        // Two cases write OUT.PNG; removing it makes the next one start without an old file.
        std::filesystem::remove(output);
    }
}

// Every key of a JSON output is named in the subcommand's --help, so that a
// user reading the help can rely on the keys found there.
std::set<std::string> JsonKeys(const std::string& json) {
    std::set<std::string> keys;
    // A key is what stands between the quote before a colon and the quote preceding that one. In
    // {"swr": 1.2} the match is at 5, the opening quote at 1, and substr(2, 3) gives swr. A string
    // value is followed by a comma or bracket and does not match.
    for (size_t at = 0; (at = json.find("\": ", at)) != std::string::npos; ++at) {
        const size_t open = json.rfind('"', at - 1);
        if (open != std::string::npos) keys.insert(json.substr(open + 1, at - open - 1));
    }
    return keys;
}

// Finds the word standing alone: letters, digits and underscores on either side make it part of a
// longer name. A search for gain passes over gain_dbi and goes on from the next character.
bool NamesWord(const std::string& text, const std::string& word) {
    auto inWord = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t at = 0; (at = text.find(word, at)) != std::string::npos; ++at) {
        const bool before = at > 0 && inWord(text[at - 1]);
        const bool after = at + word.size() < text.size() && inWord(text[at + word.size()]);
        if (!before && !after) return true;
    }
    return false;
}

TEST_F(CalcOutput, HelpNamesEveryJsonKey) {
    struct Case {
        const char* Help;
        const char* Arguments;
        bool NeedsNec2c;
    };
    // The arguments pass through the shell, so the < of the requirement is escaped; bare, it would
    // redirect standard input.
    const Case cases[] = {
        {"--help", "--json REF.KVN", false},
        {"--help", "--nec2c --json REF.KVN", true},
        {"pattern --help", "pattern --json REF.KVN", false},
        {"match --help", "match folded REF.KVN --json --from 143 --to 145 --points 3", false},
        {"generate --help", "generate --mhz 145 --elements 5 --diameter 0.006 --out G.KVN --json",
         false},
        {"tolerance --help", "tolerance REF.KVN --length-mm 1 --position-mm 1 --samples 20 --json",
         false},
        {"optimise --help",
         "optimise REF.KVN --out O.KVN --require swr\\<=2 --evaluations 200 --threads 1 --json",
         false},
    };
    const bool haveNec2c = std::system("command -v nec2c >/dev/null 2>&1") == 0;
    int checked = 0;
    for (const Case& c : cases) {
        if (c.NeedsNec2c && !haveNec2c) continue;
        SCOPED_TRACE(c.Arguments);
        const CalcRun help = Calc(c.Help);
        ASSERT_EQ(help.Status, 0) << help.Err;
        const CalcRun run = Calc(c.Arguments);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const std::set<std::string> keys = JsonKeys(run.Out);
        // Without a minimum, an output in which no key was found would pass the loop below
        // unchecked.
        ASSERT_GE(keys.size(), 5u) << run.Out;
        for (const std::string& key : keys) {
            EXPECT_TRUE(NamesWord(help.Out, key)) << key << " is not named by " << c.Help;
        }
        ++checked;
    }
    // Six of the seven cases do not need nec2c, so they have to be checked on every machine.
    EXPECT_GE(checked, 6);
}

}  // namespace
