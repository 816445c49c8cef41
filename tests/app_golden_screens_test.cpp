// Whole screens compared cell by cell with fixtures in tests/golden/: the main
// display of a 3-element and a 15-element design, a dialog window and the
// directory browser over it.
//
// A fixture holds 25 lines of text (each cell's code page 437 character as
// its Unicode character, code 0 as U+2400) and then 25 lines of attributes,
// two hex digits per cell. KORVANE_UPDATE_GOLDEN=1 writes the fixtures anew
// from the screens (inspect them before keeping them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "tests/support/headless.h"
#include "platform/key_decoder.h"
#include "ui/dirprog.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// Draws screens on the headless console and holds them against stored fixtures, so that a change
// of a single cell shows up. Each test fills the global State through a design helper, draws
// directly or inside HeadlessRun, and ends in ExpectScreen. That function reads the cells back
// with ScreenChar and ScreenAttr, after ScreenLines has encoded the same cells as lines for
// writing a fixture and for the failure text. The test class resets State and the options before
// each test, because the design helpers set only part of the fields.
const std::string GoldenFolder = std::string(KORVANE_SOURCE_DIR) + "/tests/golden/";

// Used both when a fixture is written and when it is compared, so a changed mapping makes stored
// fixtures that hold the affected characters fail.
unsigned CellCodePoint(uint8_t c) {
    return c == 0 ? 0x2400 : Cp437ToUnicode(c);
}

// Encodes one to three bytes, which covers code points below 0x10000. U+2400 takes the last branch
// and becomes E2 90 80.
void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Reverses AppendUtf8, giving one code point per cell, so the size of the result can be checked
// against the column count. It does not validate its input.
std::vector<unsigned> DecodeUtf8(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes follow, and its remaining bits start the value. For
        // E2 90 80 that is two more bytes: 2, then 0x90, then 0x2400.
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned cp = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 7);
        // The bound on i + k keeps a sequence cut off by the end of the line from reading past the
        // text.
        for (int k = 1; k <= extra && i + k < text.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// ExpectScreen relies on this order: text row r is at index r - 1 and its attributes are at
// ScreenRows + r - 1.
std::vector<std::string> ScreenLines() {
    std::vector<std::string> lines;
    for (int row = 1; row <= ScreenRows; ++row) {
        std::string line;
        for (int column = 1; column <= ScreenColumns; ++column) {
            AppendUtf8(line, CellCodePoint(ScreenChar(row, column)));
        }
        lines.push_back(line);
    }
    for (int row = 1; row <= ScreenRows; ++row) {
        std::string line;
        for (int column = 1; column <= ScreenColumns; ++column) {
            // Room for two hex digits and the terminating null.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", ScreenAttr(row, column));
            line += hex;
        }
        lines.push_back(line);
    }
    return lines;
}

// Compares the screen with the fixture cell by cell (or writes the fixture).
void ExpectScreen(const std::string& name) {
    const std::string path = GoldenFolder + name + ".screen";
    const std::vector<std::string> actual = ScreenLines();
    const char* update = std::getenv("KORVANE_UPDATE_GOLDEN");
    // Only the exact value 1 writes a fixture. The function then returns before any comparison, so
    // an updating run says nothing about whether the screen was right.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : actual) out << line << '\n';
        ASSERT_TRUE(out.good()) << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing fixture " << path;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);) expected.push_back(line);
    // The fatal checks here and on each row's width come before the indexing below, which would
    // otherwise run past a short fixture.
    ASSERT_EQ(expected.size(), 2u * ScreenRows) << path;

    int differences = 0;
    for (int row = 1; row <= ScreenRows; ++row) {
        const std::vector<unsigned> want = DecodeUtf8(expected[row - 1]);
        const std::string& wantAttributes = expected[ScreenRows + row - 1];
        ASSERT_EQ(want.size(), static_cast<size_t>(ScreenColumns)) << "text row " << row;
        ASSERT_EQ(wantAttributes.size(), 2u * ScreenColumns) << "attribute row " << row;
        for (int column = 1; column <= ScreenColumns; ++column) {
            const unsigned gotChar = CellCodePoint(ScreenChar(row, column));
            // Two digits per cell: column 3 reads the characters at offsets 4 and 5.
            const int wantAttr = std::stoi(wantAttributes.substr(2 * (column - 1), 2), nullptr, 16);
            if (gotChar != want[column - 1] || ScreenAttr(row, column) != wantAttr) {
                // Every difference is counted but only the first ten are reported one by one, so a
                // shifted screen does not flood the log.
                if (++differences <= 10) {
                    ADD_FAILURE() << name << " row " << row << " column " << column << ": char U+"
                                  << std::hex << gotChar << " attr " << int(ScreenAttr(row, column))
                                  << ", expected U+" << want[column - 1] << " attr " << wantAttr;
                }
            }
        }
    }
    // The streamed text is built only when the check fails. It takes the first ScreenRows lines,
    // which are the characters without the attributes.
    EXPECT_EQ(differences, 0) << name << ": screen lines now:\n"
                              << [&] {
                                     std::string all;
                                     for (int i = 0; i < ScreenRows; ++i) all += actual[i] + "\n";
                                     return all;
                                 }();
}

class GoldenScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
    }
    void TearDown() override { HeadlessStop(); }

    // Sets ElementCount to i, whatever it was, so elements must be set in ascending order: setting
    // 2 after 3 would leave a count of 2.
    static void SetElement(int i, float spacing, float length, float diameter) {
        State.Design.ElementSpacing[i] = spacing;
        State.Design.ElementLength[i] = length;
        State.Design.ElementDiameter[i] = diameter;
        State.Design.ElementCount = static_cast<int16_t>(i);
    }

    // Leaves the comments, boom and matching fields as the reset in SetUp left them.
    static void ThreeElementDesign() {
        State.FileName = "C:\\ANTENNAS\\3EL2M.KVN";
        State.Design.Title = "3 ELEMENT 2M BEAM";
        State.Design.Source = "WORKSHOP NOTES";
        State.Design.LastSaved = "03-14-2026";
        State.Design.Frequency = 144.3f;
        SetElement(1, 0, 1.042f, 0.006f);
        SetElement(2, 0.412f, 0.978f, 0.006f);
        SetElement(3, 0.818f, 0.934f, 0.006f);
        State.Results.Gain = 7.43f;
        State.Results.FrontToBack = 19.62f;
        State.Results.ZinReal = 24.87f;
        State.Results.ZinImag = -3.21f;
        // As opened: results read from the file, computed by a model not known.
        State.Results.Model.reset();
    }

    static void FifteenElementDesign() {
        State.FileName = "C:\\ANTENNAS\\LONG70.KVN";
        State.Design.Title = "15 EL 70CM";
        State.Design.Source = "NONE";
        State.Design.Comments = "BOOM THROUGH ELEMENTS";
        State.Design.LastSaved = "NONE";
        State.Design.Frequency = 432.1f;
        for (int i = 1; i <= 15; ++i) {
            // The first element is the origin of the spacings. The second stands at 0.12 and the
            // fifteenth at 0.12 + 0.21 * 13 = 2.85, while the lengths fall from 0.343 to 0.287.
            SetElement(i, i == 1 ? 0 : 0.12f + 0.21f * (i - 2), 0.347f - 0.004f * i, 0.004f);
        }
        State.BoomDiameter = 0.02f;
        State.BoomFactor = 0.65f;
        State.Results.Gain = 14.82f;
        State.Results.FrontToBack = 23.05f;
        State.Results.ZinReal = 31.4f;
        State.Results.ZinImag = 12.6f;
        State.Results.Model = EngineModel::MomentMethod;
        State.MatchType = "GAMMA";
        State.MatchArmLength = 0.061f;
        State.MatchArmSpacing = 0.012f;
        State.MatchArmDiameter = 0.002f;
        State.MatchCapacitance = 9.4f;
    }
};

TEST_F(GoldenScreenTest, MainDisplayOfAThreeElementDesign) {
    ThreeElementDesign();
    DrawMainDisplay();
    ExpectScreen("main_3_elements");
}

// Fifteen elements go beyond the twelve rows of the left column, so the right one is drawn too,
// along with the boom and matching lines.
TEST_F(GoldenScreenTest, MainDisplayOfAFifteenElementDesign) {
    FifteenElementDesign();
    DrawMainDisplay();
    ExpectScreen("main_15_elements");
}

TEST_F(GoldenScreenTest, DialogWindowWithAFieldWaitingForAKey) {
    ThreeElementDesign();
    HeadlessKeys("1");
    // The field takes the 1 and then asks for another key. With none left the run stops with -1,
    // and the window stays on the screen for the comparison.
    EXPECT_EQ(HeadlessRun([] {
                  DrawMainDisplay();
                  int16_t explode = True, shadow = True;
                  MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow,
                             "SCALE DESIGN");
                  // An attribute holds the background in its high four bits and the foreground in
                  // the low ones.
                  const int attribute = State.PopBack * 16 + State.PopFore;
                  PutText("SCALE THE DESIGN TO A NEW FREQUENCY", 11, 22, attribute);
                  int exitKey = 0;
                  float result = 0;
                  NumberField("NEW FREQUENCY (MHZ) ", 144.3f, 13, 22, "####.###", State.PopFore,
                              State.PopBack, 3000, 1, exitKey, result);
              }),
              -1);
    ExpectScreen("dialog_window");
}

TEST_F(GoldenScreenTest, DirectoryBrowserOverTheMainDisplay) {
    ThreeElementDesign();
    // The entries are filled from index 1, hence one slot more than the capacity.
    std::vector<std::string> list(DirListCapacity + 1);
    const char* names[] = {"..", "OLD", "3EL2M.KVN", "5EL6M.KVN", "LONGDE~1.KVN"};
    for (int i = 1; i <= 5; ++i) {
        std::string field = names[i - 1];
        // A name shorter than 13 characters is ended by a null and then padded with spaces: OLD
        // becomes three letters, a null and nine spaces. With the directory mark and the
        // separators an entry is 20 characters long.
        if (field.size() < 13) field += '\0';
        field.resize(13, ' ');
        list[i] = field + " " + (i <= 2 ? "<DIR>" : "     ") + " ";
    }
    // Both keys are used up inside the list, so the run ends with -1 while the browser is still
    // open.
    HeadlessKeys("{DOWN}{DOWN}");
    EXPECT_EQ(HeadlessRun([&] {
                  DrawMainDisplay();
                  int visible = 10, choice = 0;
                  PickFromList("C:\\ANTENNAS\\*.KVN", visible, 5, list, 2, State.PopFore,
                               State.PopBack, State.PopHeadFore, State.PopHeadBack, "0", -1,
                               choice);
              }),
              -1);
    ExpectScreen("directory_browser");
}

}  // namespace
