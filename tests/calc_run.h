// Runs the built korvane-calc with arguments in a temporary folder: its exit
// status, standard output and standard error.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Starts korvane-calc through the shell and collects what a test can observe of it, with fixtures
// that give each test its own folder. RunCalc reads standard output through a pipe to its end,
// waits for the exit, then reads standard error from a file in that folder. A Status of -1 means
// that the shell could not be started or did not exit normally. TextLines and CsvNumbers take the
// collected output apart.
struct CalcRun {
    int Status = -1;
    std::string Out, Err;
};

inline CalcRun RunCalc(const std::string& folder, const std::string& arguments) {
    const std::string errFile = folder + "/stderr.txt";
    // The arguments reach the shell unquoted, so a test can add redirections and must escape
    // special characters. Relative file names fall in the folder.
    const std::string command =
        "cd " + folder + " && " KORVANE_BINARY_DIR "/korvane-calc " + arguments + " 2>" + errFile;
    CalcRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.Out.append(buffer, n);
    const int raw = pclose(pipe);
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // Read after pclose, when the program has finished writing.
    std::ifstream in(errFile);
    run.Err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return run;
}

// A test with a temporary folder of its own (removed afterwards) that
// korvane-calc runs in.
class CalcFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array.
        char pattern[] = "/tmp/korvane_calc_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Empty if the folder was not created.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    CalcRun Calc(const std::string& arguments) { return RunCalc(dir_, arguments); }
    std::string dir_;
};

// The same with the 3-element 144 MHz reference design in the folder as
// REF.KVN.
class CalcReferenceTest : public CalcFolderTest {
  protected:
    void SetUp() override {
        CalcFolderTest::SetUp();
        // A failed assertion in the base SetUp returns from that function alone.
        if (HasFatalFailure()) return;
        std::filesystem::copy_file(KORVANE_SOURCE_DIR "/run/REF144.KVN", dir_ + "/REF.KVN");
    }
};

// A final newline adds no empty line: "a\nb\n" gives two lines, while "a\n\nb" gives three.
inline std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// An empty or non-numeric field reads as 0, so an empty line gives one value.
inline std::vector<double> CsvNumbers(const std::string& line) {
    std::vector<double> values;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        values.push_back(std::strtod(line.substr(start, comma - start).c_str(), nullptr));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return values;
}
