// MenuBar: layout, highlight, hot keys, wrap-around, beeps, description row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/testing.h"
#include "tests/support/headless.h"
#include "ui/menubar.h"

namespace {

// The four first letters differ, so each expected result letter points to one item. The name
// lengths 4, 9, 7 and 4 fix the columns that ItemColumn works out, and no description may exceed
// the 76 cells from column 5 to the end of the row.
const std::vector<MenuItem> Items = {
    {"FILE", "Open, save or create a design, print a report, run the command interpreter"},
    {"CALCULATE", "Evaluate the design"},
    {"TOOLBOX", "Optimise, match and scale"},
    {"QUIT", "Leave"},
};

// A screen attribute is background times 16 plus foreground, so the normal one is 7 * 16 + 1 = 113
// and the highlight, with the two colours swapped, is 1 * 16 + 7 = 23.
constexpr int Fore = 1, Back = 7;
constexpr int Normal = Back * 16 + Fore;
constexpr int Highlight = Fore * 16 + Back;

class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }

    // Runs the bar on rows 24 and 25 from column 5 with gap 3; result is
    // "" when the script ran out before a choice.
    std::string Run(const std::string& keys) {
        HeadlessKeys(keys);
        std::string result;
        // MenuBar writes through the captured reference, so an empty result after the run means no
        // choice was made.
        HeadlessRun([&] { MenuBar(24, 5, 3, Fore, Back, Items, result); });
        return result;
    }

    // Repeats the column 5 and gap 3 that Run passes to MenuBar, so the two must change together.
    // The items start at 5, 5 + 4 + 3 = 12, 12 + 9 + 3 = 24 and 24 + 7 + 3 = 34.
    static int ItemColumn(int index) {
        int column = 5;
        for (int i = 0; i < index; ++i) column += static_cast<int>(Items[i].Name.size()) + 3;
        return column;
    }

    static bool IsHighlighted(int index) { return ScreenAttr(24, ItemColumn(index)) == Highlight; }
};

struct ChoiceCase {
    std::string Keys;
    std::string Result;
};

TEST_F(MenuBarTest, KeysGiveTheirResult) {
    const ChoiceCase cases[] = {
        {"f", "F"},
        {"F", "F"},
        {"t", "T"},
        {"Q", "Q"},
        {"{ENTER}", "F"},
        {"{RIGHT}{ENTER}", "C"},
        {"{RIGHT}{RIGHT}{LEFT}{ENTER}", "C"},
        {"{LEFT}{ENTER}", "Q"},        // wraps to the last
        {"{END}{RIGHT}{ENTER}", "F"},  // wraps to the first
        {"{END}{ENTER}", "Q"},
        {"{RIGHT}{RIGHT}{HOME}{ENTER}", "F"},
        {"{ESC}", "ESC"},
        {"{RIGHT}{RIGHT}{ESC}", "ESC"},
        {"{RIGHT}c", "C"},       // a hot key needs no highlight
        {"x{UP}z{ENTER}", "F"},  // unknown keys change nothing
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        EXPECT_EQ(Run(c.Keys), c.Result);
        // No key may be left over, which proves that the bar did not return before the last key of
        // the script.
        EXPECT_EQ(HeadlessKeysLeft(), 0);
    }
}

TEST_F(MenuBarTest, UnknownKeysBeepTwiceEach) {
    const ChoiceCase cases[] = {
        {"x{ESC}", ""}, {"{UP}{ESC}", ""}, {"{F1}{ESC}", ""}, {"{DOWN}{PGDN}{ESC}", ""},
        {"{ESC}", ""},
    };
    // Matched to the cases by index. Two unknown keys give 2 * 2 = 4 beeps, and the lone ESC
    // expects none, so leaving the bar must be silent.
    const int beeps[] = {2, 2, 2, 4, 0};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].Keys);
        HeadlessClearSounds();
        EXPECT_EQ(Run(cases[i].Keys), "ESC");
        EXPECT_EQ(HeadlessBeepCount(), beeps[i]);
        for (const HeardSound& sound : HeadlessSounds()) EXPECT_TRUE(sound.IsBeep);
    }
}

TEST_F(MenuBarTest, NamesStandSideBySideWithTheFirstHighlighted) {
    EXPECT_EQ(Run(""), "");  // the script runs out while the bar waits
    // 4 blanks, 24 letters and three gaps of 3 make 37 cells; 43 more blanks complete the row of
    // 80.
    EXPECT_EQ(HeadlessRow(24), "    FILE   CALCULATE   TOOLBOX   QUIT" + std::string(43, ' '));
    EXPECT_EQ(HeadlessRow(25).substr(0, 4), "    ");
    EXPECT_EQ(HeadlessRow(25).substr(4, Items[0].Description.size()), Items[0].Description);
    for (int column = 1; column <= 80; ++column) {
        // FILE covers columns 5 to 8. The gap after it must already have the normal colours, so a
        // highlight one cell too wide fails here.
        const bool inFirst = column >= 5 && column <= 8;
        EXPECT_EQ(ScreenAttr(24, column), inFirst ? Highlight : Normal) << column;
        EXPECT_EQ(ScreenAttr(25, column), Normal) << column;
    }
}

TEST_F(MenuBarTest, HighlightFollowsTheArrows) {
    struct MoveCase {
        std::string Keys;
        int Highlighted;
    };
    const MoveCase cases[] = {
        {"{RIGHT}", 1},      {"{RIGHT}{RIGHT}{RIGHT}", 3}, {"{LEFT}", 3},
        {"{END}{RIGHT}", 0}, {"{END}{HOME}", 0},           {"{END}{LEFT}", 2},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        // The result is ignored: the script ends without a choice, which leaves the screen as the
        // last arrow drew it.
        Run(c.Keys);
        for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
            EXPECT_EQ(IsHighlighted(i), i == c.Highlighted) << i;
        }
        const std::string& description = Items[c.Highlighted].Description;
        EXPECT_EQ(HeadlessRow(25).substr(4),
                  description + std::string(76 - description.size(), ' '));
    }
}

TEST_F(MenuBarTest, AShortDescriptionLeavesNoTraceOfALongOne) {
    Run("{RIGHT}");
    EXPECT_EQ(HeadlessRow(25), "    Evaluate the design" + std::string(57, ' '));
    // A description up to the end of the row is erased too.
    const std::vector<MenuItem> items = {{"ALPHA", std::string(76, '#')}, {"BETA", "b"}};
    HeadlessKeys("{RIGHT}");
    std::string result;
    HeadlessRun([&] { MenuBar(24, 5, 2, Fore, Back, items, result); });
    EXPECT_EQ(HeadlessRow(25), "    b" + std::string(75, ' '));
}

TEST_F(MenuBarTest, EveryCallStartsAtTheFirstItemAndRedrawsBothRows) {
    // Fills both rows with letters that occur in neither the names nor the first description, so
    // one left anywhere shows a cell that was not redrawn.
    PutText(std::string(80, 'x'), 24, 1, 0x4F);
    PutText(std::string(80, 'y'), 25, 1, 0x4F);
    EXPECT_EQ(Run("{RIGHT}{RIGHT}{ENTER}"), "T");
    // The call before ended on TOOLBOX, so a remembered position would show up here as a wrong
    // highlight.
    Run("");
    EXPECT_TRUE(IsHighlighted(0));
    EXPECT_EQ(HeadlessRow(24).find('x'), std::string::npos);
    EXPECT_EQ(HeadlessRow(25).find('y'), std::string::npos);
}

}  // namespace
