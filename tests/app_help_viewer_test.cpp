#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/help_viewer.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "tests/support/headless.h"

namespace {

std::string Numbered(int n) {
    char text[16];
    std::snprintf(text, sizeof text, "LINE %02d", n);
    return text;
}

void WriteHelp(const std::string& bytes) {
    std::ofstream(HeadlessFolder() + "/KORVANE.HLP", std::ios::binary) << bytes;
}

std::string NumberedFile(int lines) {
    std::string bytes;
    for (int i = 1; i <= lines; ++i) bytes += Numbered(i) + "\r\n";
    return bytes;
}

// The 76 text columns of window row 6 + i (i from 0).
std::string PageRow(int i) {
    return HeadlessRow(6 + i).substr(2, 76);
}

// What the 15 rows of the page hold: the numbers of "LINE nn" rows, 0 for a
// blank row, -1 for anything else.
std::vector<int> PageNumbers() {
    std::vector<int> numbers;
    for (int i = 0; i < 15; ++i) {
        const std::string row = PageRow(i);
        if (row == std::string(76, ' ')) {
            numbers.push_back(0);
        } else if (row.compare(0, 5, "LINE ") == 0 &&
                   row.find_first_not_of(' ', 7) == std::string::npos) {
            numbers.push_back(std::stoi(row.substr(5, 2)));
        } else {
            numbers.push_back(-1);
        }
    }
    return numbers;
}

std::vector<int> Range(int first, int last) {
    std::vector<int> numbers;
    for (int n = first; n <= last; ++n) numbers.push_back(n);
    while (numbers.size() < 15) numbers.push_back(0);
    return numbers;
}

class HelpViewerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        // A Linux path stands as it is among DOS names.
        State.HomeDir = HeadlessFolder() + "/";
    }
    void TearDown() override { HeadlessStop(); }

    // Runs the viewer with the keys; the run stops when they are used up.
    // An earlier run stopped by the driver left the help file open.
    int View(const std::string& keys) {
        ResetFiles();
        HeadlessKeys(keys);
        return HeadlessRun([] { ShowHelp(); });
    }
};

TEST_F(HelpViewerTest, FortyLinesPageByPage) {
    WriteHelp(NumberedFile(40));
    struct Case {
        const char* Keys;
        std::vector<int> Page;
    };
    const Case cases[] = {
        {"", Range(1, 15)},
        {"{PGDN}", Range(16, 30)},
        {"{PGDN}{PGDN}", Range(31, 40)},
        // The last page stays; Page Up goes back a whole page from it.
        {"{PGDN}{PGDN}{PGDN}", Range(31, 40)},
        {"{PGDN}{PGDN}{PGDN}{PGUP}", Range(16, 30)},
        {"{PGUP}", Range(1, 15)},
        {"{PGDN}{PGUP}", Range(1, 15)},
        {"{PGDN}{PGDN}{PGUP}", Range(16, 30)},
        {"{PGDN}x{F1}{UP}{ENTER}", Range(16, 30)},
        // Space and Down page forward too.
        {" ", Range(16, 30)},
        {"{DOWN}{DOWN}", Range(31, 40)},
        {"{DOWN} {PGDN}", Range(31, 40)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(View(c.Keys), -1) << c.Keys;
        EXPECT_EQ(PageNumbers(), c.Page) << c.Keys;
    }
}

TEST_F(HelpViewerTest, WindowTitleStatusAndColours) {
    WriteHelp(NumberedFile(3));
    View("");
    EXPECT_EQ(HeadlessRow(25).substr(4, 41), " USE PAGE UP ,PAGE DOWN , OR END TO QUIT ");
    EXPECT_NE(HeadlessRow(2).find("[KORVANE HELP]"), std::string::npos);
    EXPECT_EQ(ScreenAttr(6, 3), State.PopBack * 16 + State.PopFore);
    EXPECT_EQ(ScreenAttr(22, 79), State.PopBack * 16 + State.PopFore);
}

TEST_F(HelpViewerTest, EndAndEscCloseTheViewerAndTheFile) {
    WriteHelp(NumberedFile(40));
    // No reset between the runs: a file left open would make the next open fail.
    const char* scripts[] = {"{END}", "{PGDN}{ESC}", "{PGDN}{PGUP}{END}", "{ESC}", "q", "{PGDN}Q"};
    for (const char* keys : scripts) {
        HeadlessKeys(keys);
        EXPECT_EQ(HeadlessRun([] { ShowHelp(); }), 0) << keys;
        EXPECT_EQ(HeadlessKeysLeft(), 0) << keys;
    }
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(HelpViewerTest, LongLinesAreCutAndEmptyLinesLeaveTheRowBlank) {
    const std::string longLine(90, 'A');
    WriteHelp(longLine + "\r\n\r\nLAST");
    View("");
    EXPECT_EQ(PageRow(0), std::string(76, 'A'));
    EXPECT_EQ(HeadlessRow(6)[78], HeadlessRow(7)[78]);  // column 79 untouched by the line
    EXPECT_EQ(PageRow(1), std::string(76, ' '));
    EXPECT_EQ(PageRow(2).substr(0, 5), "LAST ");
}

TEST_F(HelpViewerTest, EmptyFileShowsAnEmptyWindow) {
    WriteHelp("");
    EXPECT_EQ(View("{PGDN}{PGUP}"), -1);
    EXPECT_EQ(PageNumbers(), Range(1, 0));
    EXPECT_EQ(View("{END}"), 0);
}

TEST_F(HelpViewerTest, MissingFileGivesBothMessagesAndFourBeeps) {
    EXPECT_EQ(View(""), 0);
    // The box names the file that was looked for.
    EXPECT_EQ(PageRow(0).substr(0, 32), "The help file was looked for as:");
    const std::string where = HeadlessFolder() + "/KORVANE.HLP";
    EXPECT_EQ(PageRow(1).substr(0, where.size()), where);
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_EQ(HeadlessRow(25).substr(4, 63),
              " YOU MUST START KORVANE IN THE SAME DRIVE /DIR AS THE HELP FILE");
    EXPECT_EQ(State.ErrorFlag, True);
    EXPECT_NE(HeadlessRow(2).find("[KORVANE HELP]"), std::string::npos);
}

TEST_F(HelpViewerTest, HelpFileThatIsAFolderIsTreatedAsMissing) {
    std::filesystem::create_directory(HeadlessFolder() + "/KORVANE.HLP");
    EXPECT_EQ(View(""), 0);
    EXPECT_EQ(HeadlessRow(25).substr(4, 63),
              " YOU MUST START KORVANE IN THE SAME DRIVE /DIR AS THE HELP FILE");
    EXPECT_GE(HeadlessBeepCount(), 2);
}

TEST_F(HelpViewerTest, ShippedHelpFileIsPlainTextOfShortCrLfLines) {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/run/KORVANE.HLP", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::ostringstream out;
    out << in.rdbuf();
    const std::string bytes = out.str();
    ASSERT_GT(bytes.size(), 1000u);
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    size_t start = 0;
    int lineNumber = 0;
    int sections = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(start, end - start);
        ++lineNumber;
        EXPECT_LE(line.size(), 76u) << "line " << lineNumber;
        for (unsigned char c : line) EXPECT_TRUE(c >= 32 && c < 127) << "line " << lineNumber;
        // Each numbered section ("7. THE OPTIONS SCREEN") starts a page.
        const size_t dot = line.find(". ");
        if (dot >= 1 && dot <= 2 && line.find_first_not_of("0123456789") == dot &&
            std::isupper(static_cast<unsigned char>(line[dot + 2]))) {
            ++sections;
            EXPECT_EQ((lineNumber - 1) % 15, 0) << "line " << lineNumber << ": " << line;
        }
        start = end + 2;
    }
    EXPECT_EQ(sections, 13);
    // Full pages throughout, so that Page Up from the end turns back by whole pages.
    EXPECT_EQ(lineNumber % 15, 0);
    // Every menu item is described, in the order of the bars.
    const char* items[] = {"File",   "Edit",        "Calculate", "Toolbox",   "Help",     "Options",
                           "Quit",   "Open",        "Save",      "Create",    "Dos",      "Print",
                           "Main",   "Basic",       "Pattern",   "Sweep",     "Overall",  "Auto",
                           "Linear", "Gain",        "Front",     "Sidelobes", "Resonate", "Up",
                           "Match",  "Scale",       "Effective", "Boom",      "Gamma",    "Tee",
                           "Folded", "Rectangular", "Lshapes"};
    size_t at = 0;
    for (const char* item : items) {
        const size_t found = bytes.find(std::string("\r\n  ") + item + " ", at);
        EXPECT_NE(found, std::string::npos) << item;
        if (found != std::string::npos) at = found;
    }
    for (const char* topic : {"dBi", "2.15", "KORVANE_PRINTER", "KORVANE_GRAPHICS", "KORVANE.OPT",
                              "QZ5ORB KORVANE FILE", "INS", "DEL", "--model", "RESULTS AS SAVED"}) {
        EXPECT_NE(bytes.find(topic), std::string::npos) << topic;
    }
}

}  // namespace
