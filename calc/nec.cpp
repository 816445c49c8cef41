/*
 * Hands the design in State to nec2c as a NEC-2 card deck and sets its answer beside KORVANE's own
 * figures. PlanNecDeck decides whether a sound deck can be made, NecDeckText turns the plan into
 * cards, and RunNec2c runs the program in a temporary folder and has ReadNecResult read its output
 * file. CalcNecDeck stops at the deck and needs no evaluation, while CalcCompareNec2c evaluates
 * the design first. Both need CalcLoadDesign to have filled State before a plan is made.
 */
#include "calc/nec.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "calc/common.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "engine/nec_deck.h"

extern char** environ;

namespace {

// Seven significant digits hide the tail a 32-bit value gets when widened: 144.3 prints as 144.3,
// not 144.2999954.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The first executable nec2c on PATH, or "".
std::string FindNec2c() {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    size_t start = 0;
    // With "/usr/bin:/bin" the first colon is at 8, giving "/usr/bin" and a new start of 9; no
    // further colon is found, so the end, 13, stands in and gives "/bin". The start then becomes
    // 14, past the length, which ends the loop.
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        if (colon == std::string::npos) colon = folders.size();
        std::string folder = folders.substr(start, colon - start);
        // An empty entry is passed over, so the current folder is not searched on its account.
        if (!folder.empty()) {
            std::string candidate = folder + "/nec2c";
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = colon + 1;
    }
    return "";
}

// Runs program with args in folder, its standard output and error in log;
// returns its exit status, or -1 when it could not be run.
int RunIn(const std::string& folder, const std::string& program, std::vector<std::string> args,
          const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets an empty standard input, so it cannot sit waiting for the terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The actions run in the order they were added: standard output must already be the log when
    // standard error is made a copy of it. The change of folder comes last, so a relative log path
    // would still be taken from the caller's folder.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // These pointers lead into program and args, which must stay unchanged until the spawn has
    // returned. The list has to end with a null pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly and does not report through errno.
    if (failed != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so that case waits again; giving
    // up would leave the child uncollected.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child ended by a signal has no exit status and gives -1 as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Json(double value) {
    return JsonNumber(static_cast<float>(value));
}

}  // namespace

std::string NecDeck() {
    return NecDeckText(PlanNecDeck());
}

// The checks that need no folder come first, so their early returns leave nothing behind. Once the
// folder exists, failures only set reason and fall through to the removal at the end; a new return
// in between would leave the folder on disk.
bool RunNec2c(NecResult& figures, std::string& reason) {
    const NecDeckPlan plan = PlanNecDeck();
    if (!plan.Refusal.empty()) {
        reason = plan.Refusal;
        return false;
    }
    const std::string program = FindNec2c();
    if (program.empty()) {
        reason = "nec2c is not installed (Debian: apt-get install -y nec2c)";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "korvane-nec-XXXXXX").string();
    // mkdtemp replaces the X's inside pattern itself, so the folder's name can be read from it
    // only after this call.
    if (error || !mkdtemp(pattern.data())) {
        reason = "cannot make a temporary folder";
        return false;
    }
    const fs::path folder = pattern;
    bool ok = false;
    {
        std::ofstream deck(folder / "design.nec", std::ios::binary);
        deck << NecDeckText(plan);
        // Closing before the test brings out errors that appear only when the buffer is flushed,
        // and nec2c then finds the whole deck on disk.
        deck.close();
        if (!deck) {
            reason = "cannot write the NEC-2 deck";
        } else {
            // The deck and output names are bare because RunIn starts the program inside the
            // folder.
            int status = RunIn(folder.string(), program, {"-i", "design.nec", "-o", "design.out"},
                               (folder / "nec2c.log").string());
            if (status != 0) {
                std::string log = ReadText(folder / "nec2c.log");
                while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
                // The negative status is RunIn's own; a positive one comes from nec2c. At most 200
                // characters of the log follow, to keep the message short.
                reason = status < 0 ? "nec2c could not be run"
                                    : "nec2c failed (exit status " + std::to_string(status) + ")";
                if (!log.empty()) reason += ": " + log.substr(0, 200);
            } else {
                ok = ReadNecResult(ReadText(folder / "design.out"), figures, reason);
            }
        }
    }
    // With an error code this overload reports a failed removal there instead of throwing, and the
    // result in ok stands regardless.
    fs::remove_all(folder, error);
    return ok;
}

int CalcNecDeck(const CalcArguments& arguments) {
    const std::string& file = arguments.Positionals[0];
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    // The deck follows from the design alone, so CalculateDesign is not called.
    const NecDeckPlan plan = PlanNecDeck();
    if (!plan.Refusal.empty()) return CalcFail(file, "no NEC-2 deck: " + plan.Refusal);
    std::fputs(NecDeckText(plan).c_str(), stdout);
    return CalcOutputWritten() ? 0 : 1;
}

int CalcCompareNec2c(const std::string& file, bool json) {
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();
    reason = CalcTrimmed(EvaluationProblem());
    if (!reason.empty()) return CalcFail(file, reason);
    // This plan serves the report on segments and kernel. RunNec2c makes its own from the same
    // State and also handles a refusal, so none is tested for here.
    const NecDeckPlan plan = PlanNecDeck();
    NecResult nec;
    if (!RunNec2c(nec, reason)) return CalcFail(file, reason);
    // Both gains are in dB, so the ratio is their difference: 12.1 forward and -8.4 behind give
    // 20.5 dB.
    const double necFrontToBack = nec.ForwardDbi - nec.BackwardDbi;
    // A ratio this high is a deep null behind, whose depth the deck's
    // segmentation does not settle.
    const bool unresolved = necFrontToBack > NecResolvedFrontToBack ||
                            State.Results.FrontToBack > NecResolvedFrontToBack;

    struct Row {
        const char* Label;
        const char* Key;
        double Korvane, Nec;
    };
    // One table feeds both the JSON and the text, so a figure added here appears in both.
    const Row rows[] = {
        {"Input resistance (ohms)", "zin_real", State.Results.ZinReal, nec.ZinReal},
        {"Input reactance (ohms)", "zin_imag", State.Results.ZinImag, nec.ZinImag},
        {"Gain (dBi)", "gain_dbi", State.Results.Gain, nec.ForwardDbi},
        {"Front-to-back (dB)", "front_to_back_db", State.Results.FrontToBack, necFrontToBack},
    };
    if (json) {
        std::string korvane, nec2, difference;
        for (const Row& row : rows) {
            // The three lists grow together, so an empty first one marks the first row for all of
            // them.
            const std::string sep = korvane.empty() ? "" : ", ";
            korvane += sep + "\"" + row.Key + "\": " + Json(row.Korvane);
            nec2 += sep + "\"" + row.Key + "\": " + Json(row.Nec);
            difference += sep + "\"" + row.Key + "\": " + Json(row.Korvane - row.Nec);
        }
        const std::string deck =
            "\"segments_per_half_wave\": " + Json(plan.SegmentsPerHalfWave) +
            ", \"shortest_segment_radii\": " + Json(plan.ShortestSegmentInRadii) +
            ", \"extended_kernel\": " + (plan.ExtendedKernel ? "true" : "false") +
            ", \"front_to_back_resolved\": " + (unresolved ? "false" : "true");
        std::printf(
            "{\"model\": \"%s\", \"frequency_mhz\": %s, \"elements\": %d, \"korvane\": {%s}, "
            "\"nec2\": {%s}, \"difference\": {%s}, \"nec2_deck\": {%s}}\n",
            CalcModelName().c_str(), JsonNumber(State.Design.Frequency).c_str(),
            State.Design.ElementCount, korvane.c_str(), nec2.c_str(), difference.c_str(),
            deck.c_str());
    } else {
        std::printf("%s: %d elements at %s MHz, KORVANE's %s model\n", file.c_str(),
                    State.Design.ElementCount, CalcTrimmed(Number(State.Design.Frequency)).c_str(),
                    CalcModelText().c_str());
        std::printf("NEC-2 deck: segments per half wave %s, shortest segment %s radii, %s kernel\n",
                    Fixed(plan.SegmentsPerHalfWave).c_str(), Fixed(plan.ShortestSegmentInRadii).c_str(),
                    plan.ExtendedKernel ? "extended thin-wire" : "thin-wire");
        // The column of KORVANE's figures is headed with its model's name.
        const std::string korvane = "KORVANE " + CalcModelName();
        std::printf("%-24s %12s %10s %12s\n", "", korvane.c_str(), "NEC-2", "difference");
        for (const Row& row : rows) {
            // The difference is taken before rounding and may not agree with the columns beside
            // it: 12.344 and 12.336 both print as 12.34, with a difference of 0.01.
            std::printf("%-24s %12s %10s %12s\n", row.Label, Fixed(row.Korvane).c_str(),
                        Fixed(row.Nec).c_str(), Fixed(row.Korvane - row.Nec).c_str());
        }
        if (unresolved) {
            std::printf("A front-to-back ratio above about %d dB is beyond what the deck's "
                        "segmentation resolves.\n",
                        static_cast<int>(NecResolvedFrontToBack));
        }
    }
    return CalcOutputWritten() ? 0 : 1;
}
