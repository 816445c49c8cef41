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

extern char** environ;

namespace {

constexpr double SpeedOfLight = 299.792458;  // metres times MHz
constexpr int SegmentsPerHalfWave = 21;
constexpr int DrivenElement = 2;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

double Wavelength() {
    return SpeedOfLight / static_cast<double>(State.Design.Frequency);
}

// The numbers at the start of a line, up to the first word that is not one.
std::vector<double> LeadingNumbers(const std::string& line) {
    std::vector<double> numbers;
    std::istringstream in(line);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        double value = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0' || !std::isfinite(value)) break;
        numbers.push_back(value);
    }
    return numbers;
}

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
    while (start <= folders.size()) {
        size_t colon = folders.find(':', start);
        if (colon == std::string::npos) colon = folders.size();
        std::string folder = folders.substr(start, colon - start);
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
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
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

int NecSegments(double length, double wavelength) {
    int segments =
        static_cast<int>(std::ceil(SegmentsPerHalfWave * length / (wavelength / 2) - 1e-9));
    if (segments % 2 == 0) ++segments;
    return segments < 3 ? 3 : segments;
}

std::string NecDeck() {
    const double wavelength = Wavelength();
    std::string deck;
    deck += "CM KORVANE design";
    if (State.Design.Title != "NONE") deck += ": " + State.Design.Title;
    deck += "\nCM " + std::to_string(State.Design.ElementCount) + " elements at " +
            Number(State.Design.Frequency) + " MHz; element 1 the reflector, element 2 driven\n";
    deck += "CM boom along +x from the reflector, elements along z, metres\nCE\n";
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        const double length = State.Design.ElementLength[i];
        const double x = State.Design.ElementSpacing[i];
        deck += "GW " + std::to_string(i) + " " + std::to_string(NecSegments(length, wavelength)) +
                " " + Number(x) + " 0 " + Number(-length / 2) + " " + Number(x) + " 0 " +
                Number(length / 2) + " " + Number(State.Design.ElementDiameter[i] / 2.0) + "\n";
    }
    deck += "GE 0\n";
    const int centre = (NecSegments(State.Design.ElementLength[DrivenElement], wavelength) + 1) / 2;
    deck += "EX 0 " + std::to_string(DrivenElement) + " " + std::to_string(centre) + " 0 1 0\n";
    deck += "FR 0 1 0 0 " + Number(State.Design.Frequency) + " 0\n";
    // E plane: theta all round at phi 0; H plane: phi all round at theta 90.
    deck += "RP 0 361 1 1000 0 0 1 0\n";
    deck += "RP 0 1 361 1000 90 0 0 1\n";
    deck += "EN\n";
    return deck;
}

bool ReadNecOutput(const std::string& output, NecFigures& figures, std::string& reason) {
    std::istringstream in(output);
    std::string line;
    bool inInput = false, inPattern = false, haveZin = false, haveFront = false, haveBack = false;
    while (std::getline(in, line)) {
        if (line.find("ANTENNA INPUT PARAMETERS") != std::string::npos) {
            inInput = true;
            inPattern = false;
            continue;
        }
        if (line.find("RADIATION PATTERNS") != std::string::npos) {
            inPattern = true;
            inInput = false;
            continue;
        }
        const std::vector<double> n = LeadingNumbers(line);
        // TAG SEG, voltage, current, impedance, admittance, power.
        if (inInput && !haveZin && n.size() >= 8) {
            figures.ZinReal = n[6];
            figures.ZinImag = n[7];
            haveZin = true;
        }
        // THETA PHI, vertical, horizontal and total gain (dB).
        if (inPattern && n.size() >= 5 && std::fabs(n[0] - 90) < 1e-6) {
            if (!haveFront && std::fabs(n[1]) < 1e-6) {
                figures.ForwardDbi = n[4];
                haveFront = true;
            } else if (!haveBack && std::fabs(n[1] - 180) < 1e-6) {
                figures.BackwardDbi = n[4];
                haveBack = true;
            }
        }
    }
    if (!haveZin) {
        reason = "no input impedance in the NEC-2 output";
        return false;
    }
    if (!haveFront || !haveBack) {
        reason = "no gain ahead and behind in the NEC-2 output";
        return false;
    }
    return true;
}

bool RunNec2c(NecFigures& figures, std::string& reason) {
    const std::string program = FindNec2c();
    if (program.empty()) {
        reason = "nec2c is not installed (Debian: apt-get install -y nec2c)";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "korvane-nec-XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) {
        reason = "cannot make a temporary folder";
        return false;
    }
    const fs::path folder = pattern;
    bool ok = false;
    {
        std::ofstream deck(folder / "design.nec", std::ios::binary);
        deck << NecDeck();
        deck.close();
        if (!deck) {
            reason = "cannot write the NEC-2 deck";
        } else {
            int status = RunIn(folder.string(), program, {"-i", "design.nec", "-o", "design.out"},
                               (folder / "nec2c.log").string());
            if (status != 0) {
                std::string log = ReadText(folder / "nec2c.log");
                while (!log.empty() && (log.back() == '\n' || log.back() == '\r')) log.pop_back();
                reason = status < 0 ? "nec2c could not be run"
                                    : "nec2c failed (exit status " + std::to_string(status) + ")";
                if (!log.empty()) reason += ": " + log.substr(0, 200);
            } else {
                ok = ReadNecOutput(ReadText(folder / "design.out"), figures, reason);
            }
        }
    }
    fs::remove_all(folder, error);
    return ok;
}

int CalcNecDeck(const CalcArguments& arguments) {
    const std::string& file = arguments.Positionals[0];
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    std::fputs(NecDeck().c_str(), stdout);
    return CalcOutputWritten() ? 0 : 1;
}

int CalcCompareNec2c(const std::string& file, bool json) {
    std::string reason;
    if (!CalcLoadDesign(file, reason)) return CalcFail(file, reason);
    CalculateDesign();
    NecFigures nec;
    if (!RunNec2c(nec, reason)) return CalcFail(file, reason);

    struct Row {
        const char* Label;
        const char* Key;
        double Korvane, Nec;
    };
    const Row rows[] = {
        {"Input resistance (ohms)", "zin_real", State.Results.ZinReal, nec.ZinReal},
        {"Input reactance (ohms)", "zin_imag", State.Results.ZinImag, nec.ZinImag},
        {"Gain (dBi)", "gain_dbi", State.Results.Gain, nec.ForwardDbi},
        {"Front-to-back (dB)", "front_to_back_db", State.Results.FrontToBack,
         nec.ForwardDbi - nec.BackwardDbi},
    };
    if (json) {
        std::string korvane, nec2, difference;
        for (const Row& row : rows) {
            const std::string sep = korvane.empty() ? "" : ", ";
            korvane += sep + "\"" + row.Key + "\": " + Json(row.Korvane);
            nec2 += sep + "\"" + row.Key + "\": " + Json(row.Nec);
            difference += sep + "\"" + row.Key + "\": " + Json(row.Korvane - row.Nec);
        }
        std::printf(
            "{\"model\": \"%s\", \"frequency_mhz\": %s, \"elements\": %d, \"korvane\": {%s}, "
            "\"nec2\": {%s}, \"difference\": {%s}}\n",
            CalcModelName().c_str(), JsonNumber(State.Design.Frequency).c_str(),
            State.Design.ElementCount, korvane.c_str(), nec2.c_str(), difference.c_str());
    } else {
        std::printf("%s: %d elements at %s MHz, KORVANE's %s model\n", file.c_str(),
                    State.Design.ElementCount, CalcTrimmed(Number(State.Design.Frequency)).c_str(),
                    CalcModelText().c_str());
        std::printf("%-24s %10s %10s %12s\n", "", "KORVANE", "NEC-2", "difference");
        for (const Row& row : rows) {
            std::printf("%-24s %10s %10s %12s\n", row.Label, Fixed(row.Korvane).c_str(),
                        Fixed(row.Nec).c_str(), Fixed(row.Korvane - row.Nec).c_str());
        }
    }
    return CalcOutputWritten() ? 0 : 1;
}
