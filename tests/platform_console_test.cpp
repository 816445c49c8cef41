/*
 * Each console test writes to an 80-column text screen held in memory, then reads it back cell by
 * cell, so that no terminal is needed. Rows and columns count from 1, and each cell holds a
 * character code and an attribute byte. Code that waits for keys or may end the program runs
 * inside HeadlessRun, which hands back the exit status where a real program would stop. The error
 * handlers and the rescue hook are plain functions that talk to their tests through variables at
 * namespace level, so a test sets those it depends on before it starts.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/graphics.h"
#include "platform/lifecycle.h"
#include "platform/services.h"
#include "tests/support/headless.h"

namespace {

// SetUp and TearDown bracket each test, so no screen contents, handler or hook may pass from one
// to the next. WithoutAHandlerEveryErrorEndsTheProgram and the first check of RescueRunsOnce
// depend on that, since they expect nothing to be installed.
class Console : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }
};

// Takes a column counted from 1 and turns it into the string's offset from 0. A count that runs
// past the end of the row gives a shorter string, which then fails the comparison.
std::string Cells(int row, int column, int count) {
    return HeadlessRow(row).substr(column - 1, count);
}

TEST_F(Console, StartsBlankInLightGreyOnBlack) {
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_EQ(HeadlessRow(row), std::string(80, ' '));
        EXPECT_EQ(ScreenAttr(row, 80), 0x07);
    }
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Console, ClearScreenUsesTheCurrentColoursAndHomesTheCursor) {
    // The junk and the moved cursor give ClearScreen something to undo; on a fresh screen the
    // blank and cursor checks would pass even if it did nothing.
    PutText("junk", 10, 10, 0x4f);
    PlaceCursor(20, 30);
    // Yellow on blue makes 1 * 16 + 14 = 0x1e, which differs from both the starting 0x07 and the
    // junk's 0x4f.
    SetColours(14, 1);
    ClearScreen();
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            ASSERT_EQ(ScreenChar(row, column), ' ');
            ASSERT_EQ(ScreenAttr(row, column), 0x1e);
        }
    }
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Console, ColoursMakeTheAttribute) {
    struct Row {
        int Fore, Back, Attribute;
    };
    // Fore 20 on 7 splits into colour 4 and the blink bit: 0x80 + 7 * 16 + 4 = 0xf4. Back 9 keeps
    // its low three bits, 1, so 15 on 9 gives 1 * 16 + 15 = 0x1f.
    const Row rows[] = {
        {7, 0, 0x07},  {14, 1, 0x1e},
        {0, 7, 0x70},  {20, 7, 0xf4},  // 16 + 4: blinking red on light grey
        {15, 9, 0x1f},                 // a background above 7 loses its high bit
    };
    for (const Row& r : rows) {
        SetColours(r.Fore, r.Back);
        PlaceCursor(1, 1);
        PrintText("x");
        EXPECT_EQ(ScreenAttr(1, 1), r.Attribute) << r.Fore << " on " << r.Back;
    }
    SetColours(2, 3, 5);
    EXPECT_EQ(CurrentFore(), 2);
    EXPECT_EQ(CurrentBack(), 3);
    EXPECT_EQ(BorderColour(), 5);
}

TEST_F(Console, PrintTextWritesAtTheCursorAndMovesIt) {
    SetColours(15, 4);
    PlaceCursor(3, 10, true);
    PrintText("HELLO");
    EXPECT_EQ(Cells(3, 10, 5), "HELLO");
    // The five letters fill columns 10 to 14, so this is the last one written and the cursor rests
    // one further on.
    EXPECT_EQ(ScreenAttr(3, 14), 0x4f);
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 15);
    EXPECT_TRUE(CursorVisible());
    PrintText("!", true);
    EXPECT_EQ(ScreenChar(3, 15), '!');
    EXPECT_EQ(CursorRow(), 4);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Console, PrintTextWrapsPastColumn80) {
    // Columns 78 to 80 take "ABC"; "DE" goes to the start of row 6 and leaves the cursor at column
    // 3.
    PlaceCursor(5, 78);
    PrintText("ABCDE");
    EXPECT_EQ(Cells(5, 78, 3), "ABC");
    EXPECT_EQ(Cells(6, 1, 2), "DE");
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_EQ(CursorColumn(), 3);
}

// Filling column 80 and ending the line must count as one move. If the wrap and the line end each
// moved the cursor, it would land on row 4 and leave a blank row between full-width lines.
TEST_F(Console, ExactlyOneRowThenEndLineMovesOneRow) {
    PlaceCursor(2, 1);
    PrintText(std::string(80, '='), true);
    EXPECT_EQ(HeadlessRow(2), std::string(80, '='));
    EXPECT_EQ(HeadlessRow(3), std::string(80, ' '));
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Console, Row25NeverScrolls) {
    PutText("TOP", 1, 1, 0x07);
    PlaceCursor(25, 77);
    // Four of the nine characters fit in columns 77 to 80. The rest are dropped, because a wrap
    // from the bottom row would have to scroll the screen.
    PrintText("123456789");
    EXPECT_EQ(Cells(25, 77, 4), "1234");
    EXPECT_EQ(HeadlessRow(1).substr(0, 3), "TOP");
    PrintText("more", true);
    EXPECT_EQ(CursorRow(), 25);
    EXPECT_EQ(HeadlessRow(1).substr(0, 3), "TOP");
    EXPECT_EQ(Cells(25, 77, 4), "1234");
}

TEST_F(Console, EndLineOnRow24ScrollsRows1To24) {
    PutText("FIRST", 1, 1, 0x07);
    PutText("SECOND", 2, 1, 0x07);
    PutText("STATUS", 25, 1, 0x07);
    // A blue background tells the row that scrolls in, 1 * 16 + 7 = 0x17, from the 0x07 cells
    // already on the screen.
    SetColours(7, 1);
    PlaceCursor(24, 1);
    PrintText("LAST", true);
    EXPECT_EQ(HeadlessRow(1).substr(0, 6), "SECOND");
    EXPECT_EQ(HeadlessRow(23).substr(0, 4), "LAST");
    EXPECT_EQ(HeadlessRow(24), std::string(80, ' '));
    EXPECT_EQ(ScreenAttr(24, 1), 0x17);  // the new row in the current colours
    EXPECT_EQ(HeadlessRow(25).substr(0, 6), "STATUS");
    EXPECT_EQ(CursorRow(), 24);
    EXPECT_EQ(CursorColumn(), 1);
}

TEST_F(Console, PutTextContinuesOnTheNextRowAndStopsAtTheLastCell) {
    SetColours(2, 0);
    // The cursor and colours get values of their own here, so that the checks at the end can show
    // PutText uses its own position and attribute and leaves both alone.
    PlaceCursor(7, 7, true);
    PutText("abcdef", 10, 78, 0x5e);
    EXPECT_EQ(Cells(10, 78, 3), "abc");
    EXPECT_EQ(Cells(11, 1, 3), "def");
    EXPECT_EQ(ScreenAttr(11, 3), 0x5e);
    // Columns 75 to 80 hold six characters, so "6789" has nowhere to go.
    PutText("0123456789", 25, 75, 0x70);
    EXPECT_EQ(Cells(25, 75, 6), "012345");
    EXPECT_EQ(HeadlessRow(1).substr(0, 4), "    ");  // nothing wrapped round to the top
    EXPECT_EQ(CursorRow(), 7);
    EXPECT_EQ(CursorColumn(), 7);
    EXPECT_EQ(CurrentFore(), 2);
    EXPECT_EQ(CurrentBack(), 0);
}

TEST_F(Console, PutTextKeepsEveryByteAndCode0ShowsAsBlank) {
    // Built from a list of characters, because a string made from a literal would end at the 0
    // byte.
    std::string text = {static_cast<char>(201), '\0', static_cast<char>(205)};
    PutText(text, 4, 1, 0x1f);
    EXPECT_EQ(ScreenChar(4, 1), 201);
    EXPECT_EQ(ScreenChar(4, 2), 0);
    EXPECT_EQ(ScreenChar(4, 3), 205);
    // ScreenRowText keeps the 0 byte as stored, while HeadlessRow turns it into a blank to make
    // rows easy to compare.
    EXPECT_EQ(ScreenRowText(4)[1], '\0');
    EXPECT_EQ(HeadlessRow(4)[1], ' ');
}

TEST_F(Console, PrintedNumbersAndPictures) {
    struct Row {
        std::string Picture;  // empty: PrintNumber
        std::vector<PictureValue> Values;
        std::string Shown;
    };
    // PrintNumber puts a blank or a minus sign before the number and a blank after it. PrintUsing
    // adds neither: its width comes from the picture, so 7.25 in "####.##" is padded to seven
    // places.
    const std::vector<Row> rows = {
        {"", {144.1f}, " 144.1 "},
        {"", {0.0125f}, " .0125 "},
        {"", {-3.5f}, "-3.5 "},
        {"", {0.0f}, " 0 "},
        {"##.###", {1.5}, " 1.500"},
        {"##.##", {-1.5}, "-1.50"},    // the minus sign takes a digit position
        {"#.##", {123.4}, "%123.40"},  // too wide: "%" and the number in full
        {".###", {0.25}, ".250"},
        {"&", {"TEXT"}, "TEXT"},
        {"GAIN: ####.## dBi", {7.25}, "GAIN:    7.25 dBi"},
        {"## & ##", {1, "and", 2}, " 1 and  2"},
    };
    int row = 1;
    for (const Row& r : rows) {
        PlaceCursor(row, 1);
        if (r.Picture.empty()) {
            PrintNumber(static_cast<float>(r.Values[0].Number));
        } else {
            PrintUsing(r.Picture, r.Values);
        }
        // One cell more than the expected text is read and must be blank, which catches output
        // that runs on too long. The cursor check below catches trailing blanks, which this
        // comparison can't see.
        EXPECT_EQ(Cells(row, 1, static_cast<int>(r.Shown.size()) + 1), r.Shown + " ") << r.Picture;
        EXPECT_EQ(CursorColumn(), static_cast<int>(r.Shown.size()) + 1) << r.Picture;
        ++row;
    }
}

TEST_F(Console, GraphicsModePrintsIntoTheFramebuffer) {
    SetScreenMode(EgaMode);
    SetColours(14, 0);
    PlaceCursor(2, 3);
    PrintText("W");
    EXPECT_EQ(CursorColumn(), 4);
    EXPECT_EQ(HeadlessRow(2), std::string(80, ' '));  // the text cells are left alone
    int lit = 0;
    // The character cell is 8 pixels wide and 14 high: row 2 starts at y = (2 - 1) * 14 = 14 and
    // column 3 at x = (3 - 1) * 8 = 16. Counting pixels of colour 14 shows that something was
    // drawn there without tying the test to the font.
    for (int y = 14; y < 28; ++y) {
        for (int x = 16; x < 24; ++x) lit += GraphicsPoint(x, y) == 14;
    }
    EXPECT_GT(lit, 0);
    SetScreenMode(TextMode);
}

TEST_F(Console, ExtendedKeysComeAsZeroThenTheScanCode) {
    // The keys are queued before the run starts, with special keys named in braces. WaitChar needs
    // two calls for such a key, whereas WaitKey returns both bytes in one string.
    HeadlessKeys("a{UP}{F10}");
    EXPECT_EQ(HeadlessRun([] {
                  EXPECT_EQ(WaitChar(), 'a');
                  EXPECT_EQ(WaitChar(), 0);
                  EXPECT_EQ(WaitChar(), KeyUp);
                  std::string f10 = WaitKey();
                  EXPECT_TRUE(IsExtended(f10, KeyF10));
                  EXPECT_FALSE(IsExtended(f10, KeyF1));
                  // A string without the leading 0 byte is an ordinary key, whatever its character
                  // code.
                  EXPECT_FALSE(IsExtended("D", KeyF10));
              }),
              0);
}

TEST_F(Console, SoundsAreHeardInOrder) {
    Beep();
    Tone(1000, 1);
    Tone(1500, 2);
    Beep();
    const auto& heard = HeadlessSounds();
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_TRUE(heard[0].IsBeep);
    EXPECT_FALSE(heard[1].IsBeep);
    EXPECT_EQ(heard[1].Hertz, 1000);
    EXPECT_EQ(heard[1].Ticks, 1);
    EXPECT_EQ(heard[2].Hertz, 1500);
    EXPECT_EQ(heard[2].Ticks, 2);
    EXPECT_TRUE(heard[3].IsBeep);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    HeadlessClearSounds();
    EXPECT_TRUE(HeadlessSounds().empty());
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(Console, PresentingAndPausingDoNothingHeadless) {
    PutText("X", 1, 1, 0x07);
    PresentNow();
    MaybePresent();
    PauseMilliseconds(100000);  // would take 100 s on a terminal
    EXPECT_EQ(ScreenChar(1, 1), 'X');
}

// ---- Error delivery ----

int seenError = 0;
// How many more times RetryTwiceHandler asks for a retry. It counts down to 0 and stays there, so
// a test sets it before the first error.
int retriesLeft = 0;

ErrorAction ContinueHandler(int number) {
    seenError = number;
    return ErrorAction::Continue;
}

// Answers Retry while retriesLeft lasts and then Continue, which is what lets a caller's retry
// loop end.
ErrorAction RetryTwiceHandler(int number) {
    seenError = number;
    if (retriesLeft > 0) {
        --retriesLeft;
        return ErrorAction::Retry;
    }
    return ErrorAction::Continue;
}

ErrorAction TerminateHandler(int number) {
    seenError = number;
    return ErrorAction::Terminate;
}

TEST_F(Console, ErrorHandlerContinues) {
    InstallErrorHandler(ContinueHandler);
    EXPECT_FALSE(DeliverError(ErrFileNotFound));
    EXPECT_EQ(seenError, ErrFileNotFound);
}

TEST_F(Console, ErrorHandlerRetriesTheOperation) {
    InstallErrorHandler(RetryTwiceHandler);
    retriesLeft = 2;
    int attempts = 0;
    // DeliverError returns true to ask for another attempt. With two retries, the first and second
    // attempts are repeated and the third gets Continue, so the count is 3.
    do {
        ++attempts;
    } while (DeliverError(ErrDeviceTimeout));
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(seenError, ErrDeviceTimeout);
}

TEST_F(Console, ErrorHandlerEndsTheProgram) {
    InstallErrorHandler(TerminateHandler);
    bool after = false;
    int status = HeadlessRun([&] {
        DeliverError(ErrInputPastEnd);
        // Must not be reached: DeliverError ends the run instead of returning when the handler
        // answers Terminate.
        after = true;
    });
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_FALSE(after);
    EXPECT_EQ(seenError, ErrInputPastEnd);
}

TEST_F(Console, WithoutAHandlerEveryErrorEndsTheProgram) {
    bool after = false;
    int status = HeadlessRun([&] {
        DeliverError(ErrBadFileName);
        after = true;
    });
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_FALSE(after);
}

// ---- System services ----

// Two-digit fields between separators, each within its range.
bool FieldsMatch(const std::string& text, char separator, const std::vector<int>& widths,
                 const std::vector<int>& highest) {
    // Both lists need one entry per field. The position moves through the text once: a separator
    // before each field but the first, then exactly the field's width in digits. "1-02-2003" fails
    // at its second character, which is no digit, and "13-02-2003" fails because 13 is above 12.
    size_t pos = 0;
    for (size_t f = 0; f < widths.size(); ++f) {
        if (f > 0) {
            if (pos >= text.size() || text[pos] != separator) return false;
            ++pos;
        }
        int value = 0;
        for (int k = 0; k < widths[f]; ++k, ++pos) {
            if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return false;
            value = value * 10 + (text[pos] - '0');
        }
        if (value > highest[f]) return false;
    }
    // Anything left over after the last field makes the text invalid.
    return pos == text.size();
}

TEST_F(Console, DateAndTimeTexts) {
    // The real clock can be checked for its form alone; exact texts are compared once the clock
    // has been set below. Seconds may reach 60 to allow for a leap second.
    EXPECT_TRUE(FieldsMatch(DateText(), '-', {2, 2, 4}, {12, 31, 9999})) << DateText();
    EXPECT_TRUE(FieldsMatch(TimeText(), ':', {2, 2, 2}, {23, 59, 60})) << TimeText();
    EXPECT_FALSE(FieldsMatch("1-02-2003", '-', {2, 2, 4}, {12, 31, 9999}));
    EXPECT_FALSE(FieldsMatch("13-02-2003", '-', {2, 2, 4}, {12, 31, 9999}));
    HeadlessSetClock("07-04-1994", "12:34:56");
    EXPECT_EQ(DateText(), "07-04-1994");
    EXPECT_EQ(TimeText(), "12:34:56");
}

TEST_F(Console, CommandInterpreterIsOnlyCountedHeadless) {
    EXPECT_EQ(RunCommandInterpreter(), 0);
    EXPECT_EQ(RunCommandInterpreter(), 0);
    EXPECT_EQ(HeadlessCommandInterpreterRuns(), 2);
}

TEST_F(Console, ProgramEndStopsTheRunWithItsStatus) {
    bool after = false;
    EXPECT_EQ(HeadlessRun([&] {
                  ProgramEnd(3);
                  after = true;
              }),
              3);
    EXPECT_FALSE(after);
}

std::string rescueWhere = "/tmp/RESCUED.SAV";
int rescueCalls = 0;
// Counts its calls, so the test can tell a remembered result from a second run of the hook.
std::string Rescue() {
    ++rescueCalls;
    return rescueWhere;
}

TEST_F(Console, RescueRunsOnce) {
    rescueCalls = 0;
    EXPECT_EQ(RunRescue(), "");  // no hook installed
    InstallRescueHook(Rescue);
    EXPECT_EQ(RunRescue(), rescueWhere);
    EXPECT_EQ(RunRescue(), rescueWhere);
    EXPECT_EQ(rescueCalls, 1);
}

// The attribute byte of a text colour pair, and of the pair swapped for a
// highlight.
TEST(TextAttributes, BackgroundTimesSixteenPlusForeground) {
    struct Case {
        int Fore, Back, Normal, Swapped;
    };
    // The swapped byte puts the foreground in the high half without masking it: 15 on 1 gives 15 *
    // 16 + 1 = 0xf1, and 3 on 9 gives 3 * 16 + 9 = 0x39. The normal byte masks the background
    // first, so 3 on 9 is 1 * 16 + 3 = 0x13.
    const Case cases[] = {
        {15, 1, 0x1f, 0xf1},  // white on blue; swapped, the bright white blinks
        {14, 2, 0x2e, 0xe2},  // the default pop colours
        {7, 0, 0x07, 0x70},
        {1, 7, 0x71, 0x17},
        {3, 9, 0x13, 0x39},  // a background above 7 never blinks in the normal attribute
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextAttribute(c.Fore, c.Back), c.Normal) << c.Fore << " on " << c.Back;
        EXPECT_EQ(SwappedAttribute(c.Fore, c.Back), c.Swapped) << c.Fore << " on " << c.Back;
    }
}

}  // namespace
