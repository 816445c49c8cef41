// FIELDS: number, integer and text fields, the key-only number field, and the
// three-tone complaint.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/testing.h"
#include "tests/support/headless.h"
#include "ui/fields.h"

namespace {

// Each test queues keystrokes, runs a field inside HeadlessRun and then reads back what the field
// left: exit key, value, screen cells, cursor, colours, sounds and unread keys. HeadlessRun gives
// 0 when the field returned and -1 when it was still waiting for a key, so a run with too few keys
// lets a test look at a field in mid-edit. The tables run many cases in one fixture, so each case
// clears the recorded sounds before it queues its keys.
constexpr int Fore = 15, Back = 1;
constexpr int Normal = Back * 16 + Fore;         // 0x1F
// Worked out, (15 & 7) * 16 + 1 = 7 * 16 + 1 = 113. Without the mask the sum would be 15 * 16 + 1
// = 241, which has the blink bit set.
constexpr int Reverse = (Fore & 7) * 16 + Back;  // 0x71: no bright bit, no blink
constexpr int Row = 10, Column = 5;

class FieldsTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }

    // How many ErrorTones complaints were heard (three tones each).
    static int Complaints() {
        // Sounds marked as beeps are skipped, so only tones count. The division is whole, so six
        // tones make two complaints and an unfinished group of tones would be dropped.
        int tones = 0;
        for (const HeardSound& s : HeadlessSounds()) {
            if (!s.IsBeep) ++tones;
        }
        return tones / 3;
    }

    // Screen columns count from 1 and string positions from 0, hence the minus one. The width must
    // be the full entry width if trailing blanks are to be checked too.
    static std::string EntryText(int entryColumn, int width) {
        return HeadlessRow(Row).substr(entryColumn - 1, width);
    }

    static void ExpectAttributes(int column, int width, int attribute) {
        // The column is streamed into the message, so a failure names the cell that has the wrong
        // colour.
        for (int c = column; c < column + width; ++c) EXPECT_EQ(ScreenAttr(Row, c), attribute) << c;
    }
};

// ---- NumberField ----

// A typed number beyond float's range is out of any range, even the widest.
TEST_F(FieldsTest, NumberFieldRefusesANumberBeyondFloat) {
    // The text is 1 followed by 39 zeros, 1e39, while the largest float is about 3.4e38. It takes
    // 40 positions of a 45-position picture, so the entry is not full and Enter has to end it.
    HeadlessKeys("1" + std::string(39, '0') + "{ENTER}");
    int exitKey = -1;
    float result = -99;
    // Infinite limits would admit a value that had overflowed to infinity, so a plain comparison
    // with the range is not enough to refuse this number. The field must give back the initial 2.
    const float widest = std::numeric_limits<float>::infinity();
    EXPECT_EQ(HeadlessRun([&] {
                  NumberField("", 2, Row, 1, std::string(45, '#'), Fore, Back, widest, -widest,
                              exitKey, result);
              }),
              0);
    EXPECT_EQ(exitKey, ExitInvalid);
    EXPECT_EQ(result, 2);
}

// One row of the table: the keys to type, the field's starting value and range, and what must come
// back. Complaints is the number of refused keys, not of single tones.
struct NumberCase {
    std::string Keys;
    float Initial, Minimum, Maximum;
    int ExitKey;
    float Result;
    int Complaints;
};

TEST_F(FieldsTest, NumberFieldCases) {
    // The picture has six positions, and filling the sixth ends the field with 999 and no Enter. A
    // value outside the range ends with 888 and the initial value, even when nothing was typed.
    // Esc and Del drop what was typed, while Ins, Home, End and the arrows keep it when it is in
    // range. A lone "-" or "." reads as 0, and an entry emptied with Backspace gives the initial
    // value back.
    const NumberCase cases[] = {
        {"12.345", 1.5f, 0, 100, 999, 12.345f, 0},
        {"12345.", 1.5f, 0, 1e6f, 999, 12345, 0},    // the point fills the last position
        {"1-{ENTER}", 1.5f, 0, 100, 13, 1, 1},       // "-" after a digit
        {"1..5{ENTER}", 1.5f, 0, 100, 13, 1.5f, 1},  // a second point
        {".{BS}.5{ENTER}", 1.5f, 0, 100, 13, 0.5f, 0},
        {"--2{ENTER}", 1.5f, -10, 100, 13, -2, 1},
        {"-{ENTER}", 1.5f, -10, 100, 13, 0, 0},
        {".{ENTER}", 1.5f, -10, 100, 13, 0, 0},
        {"7{ESC}", 1.5f, 0, 100, 27, 1.5f, 0},
        // Esc, Del and End leave even a field whose value is out of range.
        {"7{ESC}", 5, 0, 1, 27, 5, 0},
        {"7{DEL}", 5, 0, 1, 83, 5, 0},
        {"{END}", 5, 0, 1, 79, 5, 0},
        {"7{END}", 1.5f, 0, 5, 79, 1.5f, 0},  // a typed value out of range is dropped
        {"{UP}", 5, 0, 1, 888, 5, 0},
        {"2{ENTER}", 0.001f, 1e-5f, 1, 888, 0.001f, 0},
        {"{BS}{ENTER}", 1.5f, 0, 100, 13, 1.5f, 0},
        {"{ENTER}", 1.5f, 0, 100, 13, 1.5f, 0},
        {"3{INS}", 1.5f, 0, 100, 82, 3, 0},
        {"3{DEL}", 1.5f, 0, 100, 83, 1.5f, 0},
        {"3{HOME}", 1.5f, 0, 100, 71, 3, 0},
        {"3{END}", 1.5f, 0, 100, 79, 3, 0},
        {"3{UP}", 1.5f, 0, 100, 72, 3, 0},
        {"3{DOWN}", 1.5f, 0, 100, 80, 3, 0},
        {"3{LEFT}", 1.5f, 0, 100, 75, 3, 0},
        {"3{RIGHT}", 1.5f, 0, 100, 77, 3, 0},
        {"a{PGUP}{F1}4{ENTER}", 1.5f, 0, 100, 13, 4, 3},
        {"45{BS}{BS}{BS}6{ENTER}", 1.5f, 0, 100, 13, 6, 0},
        {"99{ENTER}", 1.5f, 0, 50, 888, 1.5f, 0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        HeadlessKeys(c.Keys);
        // No row expects -1 or -99, so a field that returned without setting its outputs would
        // fail the checks below.
        int exitKey = -1;
        float result = -99;
        EXPECT_EQ(HeadlessRun([&] {
                      // The field takes the maximum before the minimum, the reverse of their order
                      // in NumberCase. Swapping them here would make nearly every row out of
                      // range.
                      NumberField("VALUE ", c.Initial, Row, Column, "##.###", Fore, Back, c.Maximum,
                                  c.Minimum, exitKey, result);
                  }),
                  0);
        EXPECT_EQ(exitKey, c.ExitKey);
        EXPECT_FLOAT_EQ(result, c.Result);
        EXPECT_EQ(Complaints(), c.Complaints);
        // An empty queue shows that the field read the whole string and did not end at an earlier
        // key.
        EXPECT_EQ(HeadlessKeysLeft(), 0);
    }
}

TEST_F(FieldsTest, NumberFieldShowsReverseWhileEditingAndNormalAfter) {
    int exitKey = 0;
    float result = 0;
    // The same call is run four times, and each run begins again from 1.5 with whatever keys are
    // queued just before it.
    auto field = [&] {
        NumberField("FREQUENCY ", 1.5f, Row, Column, "##.###", Fore, Back, 100, 0, exitKey, result);
    };
    // The prompt is ten characters long, so the entry area starts at column 5 + 10 = 15.
    const int entry = Column + 10;
    EXPECT_EQ(HeadlessRun(field), -1);  // waits for the first key
    EXPECT_EQ(HeadlessRow(Row).substr(Column - 1, 10), "FREQUENCY ");
    ExpectAttributes(Column, 10, Normal);
    EXPECT_EQ(EntryText(entry, 6), " 1.500");
    ExpectAttributes(entry, 6, Reverse);
    EXPECT_EQ(CursorColumn(), entry);
    EXPECT_TRUE(CursorVisible());

    HeadlessKeys("2");
    EXPECT_EQ(HeadlessRun(field), -1);
    // The first typed character replaces the whole shown value, so none of " 1.500" may remain
    // behind the 2.
    EXPECT_EQ(EntryText(entry, 6), "2     ");
    ExpectAttributes(entry, 6, Reverse);
    EXPECT_EQ(CursorColumn(), entry + 1);

    // Each run starts the field afresh: Backspace with nothing typed blanks the
    // whole entry area.
    HeadlessKeys("{BS}");
    EXPECT_EQ(HeadlessRun(field), -1);
    EXPECT_EQ(EntryText(entry, 6), "      ");
    ExpectAttributes(entry, 6, Reverse);
    EXPECT_EQ(CursorColumn(), entry);

    // Backspace blanks the entry, but Enter with nothing typed still means the initial value,
    // which is drawn again in normal colours.
    HeadlessKeys("{BS}{ENTER}");
    EXPECT_EQ(HeadlessRun(field), 0);
    EXPECT_EQ(exitKey, 13);
    EXPECT_FLOAT_EQ(result, 1.5f);
    EXPECT_EQ(EntryText(entry, 6), " 1.500");  // redisplayed
    ExpectAttributes(entry, 6, Normal);
    EXPECT_FALSE(CursorVisible());
    // After a number field the console colours are the ones passed to it and the cursor is hidden.
    // The integer and text fields leave both as they were.
    EXPECT_EQ(CurrentFore(), Fore);
    EXPECT_EQ(CurrentBack(), Back);
}

TEST_F(FieldsTest, NumberFieldShowsTheTypedValueThroughThePicture) {
    // Seven characters in an eight-position picture leave one position free, so Enter is needed.
    // The result keeps 3.14159 as typed; only the display is rounded, to 3.142 padded to eight
    // positions.
    HeadlessKeys("3.14159{ENTER}");
    int exitKey = 0;
    float result = 0;
    HeadlessRun(
        [&] { NumberField("X", 1, Row, Column, "####.###", 14, 2, 1e4f, -1e4f, exitKey, result); });
    EXPECT_EQ(exitKey, 13);
    EXPECT_FLOAT_EQ(result, 3.14159f);
    EXPECT_EQ(EntryText(Column + 1, 8), "   3.142");
    EXPECT_EQ(ScreenAttr(Row, Column + 1), 2 * 16 + 14);
}

TEST_F(FieldsTest, ReverseAttributeDropsTheBrightBit) {
    struct ColourCase {
        int Fore, Back, Reverse;
    };
    // The third number is (Fore & 7) * 16 + Back. For 14 on 2 that is 6 * 16 + 2 = 98, or 0x62,
    // and for 9 on 4 it is 1 * 16 + 4 = 20, or 0x14.
    const ColourCase cases[] = {{15, 1, 0x71}, {14, 2, 0x62}, {7, 0, 0x70}, {9, 4, 0x14}};
    for (const ColourCase& c : cases) {
        int exitKey = 0;
        float result = 0;
        // No keys are queued, so each of the three kinds of field stops at its first wait with the
        // highlight still on the screen.
        EXPECT_EQ(HeadlessRun([&] {
                      NumberField("", 1, Row, Column, "#.#", c.Fore, c.Back, 10, 0, exitKey,
                                  result);
                  }),
                  -1);
        EXPECT_EQ(ScreenAttr(Row, Column), c.Reverse);
        int16_t value = 0;
        EXPECT_EQ(HeadlessRun([&] {
                      value = IntegerField("", 1, Row, Column, 2, c.Fore, c.Back, 10, 0, exitKey);
                  }),
                  -1);
        EXPECT_EQ(ScreenAttr(Row, Column), c.Reverse);
        EXPECT_EQ(HeadlessRun([&] { TextField("", "A", Row, Column, 2, c.Fore, c.Back, exitKey); }),
                  -1);
        EXPECT_EQ(ScreenAttr(Row, Column), c.Reverse);
        // Bit 7 of an attribute is the blink bit, so a highlight must stay below 128 whatever the
        // foreground.
        EXPECT_LT(c.Reverse, 128);
    }
}

// ---- IntegerField ----

struct IntegerCase {
    std::string Keys;
    int Width;
    int16_t Initial, Minimum, Maximum;
    int ExitKey;
    int16_t Result;
    int Complaints;
};

TEST_F(FieldsTest, IntegerFieldCases) {
    // Filling the width ends the field with 999, even with a lone "-", which reads as 0. In "30"
    // the second digit fills the field, and 30 is above 24, so it ends with 888 and the initial 3.
    // A decimal point is refused here, so "x.5" complains twice and leaves 5. An initial 30 above
    // the maximum also gives 888 on a bare Enter.
    const IntegerCase cases[] = {
        {"15", 2, 3, 0, 24, 999, 15, 0},
        {"-{ENTER}", 2, 3, -5, 24, 13, 0, 0},
        {"-", 1, 3, -5, 24, 999, 0, 0},
        {"7", 1, 3, 0, 9, 999, 7, 0},
        {"30", 2, 3, 1, 24, 888, 3, 0},
        {"1-{ENTER}", 2, 3, 0, 24, 13, 1, 1},
        {"x.5{ENTER}", 2, 3, 0, 24, 13, 5, 2},
        {"{ESC}", 2, 3, 0, 24, 27, 3, 0},
        {"9{DEL}", 2, 3, 0, 24, 83, 3, 0},
        {"9{UP}", 2, 3, 0, 24, 72, 9, 0},
        {"{BS}{ENTER}", 2, 3, 0, 24, 13, 3, 0},
        {"{ENTER}", 2, 30, 0, 24, 888, 30, 0},
        {"99999{ENTER}", 6, 3, 0, 32767, 888, 3, 0},  // beyond 16 bits: out of range
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        HeadlessKeys(c.Keys);
        int exitKey = -1;
        int16_t value = -99;
        EXPECT_EQ(HeadlessRun([&] {
                      value = IntegerField("N ", c.Initial, Row, Column, c.Width, Fore, Back,
                                           c.Maximum, c.Minimum, exitKey);
                  }),
                  0);
        EXPECT_EQ(exitKey, c.ExitKey);
        EXPECT_EQ(value, c.Result);
        EXPECT_EQ(Complaints(), c.Complaints);
        // The value stands in the entry area in normal colours.
        std::string shown = std::to_string(c.Result);
        // The value stands at the left of the entry area, so the expected text is padded on the
        // right. Taking the larger of the two sizes keeps resize from cutting a value that is
        // longer than the width.
        shown.resize(std::max<size_t>(shown.size(), c.Width), ' ');
        // The prompt "N " takes two columns, so the entry starts at Column + 2, which is string
        // position Column + 1.
        EXPECT_EQ(HeadlessRow(Row).substr(Column + 1, shown.size()), shown);
        ExpectAttributes(Column + 2, c.Width, Normal);
    }
}

TEST_F(FieldsTest, IntegerFieldTooWideReturnsTheMinimumWithoutWaiting) {
    // The initial 123 has three digits and the width is two, so the field returns before reading a
    // key. Both queued keys must therefore still be there afterwards.
    HeadlessKeys("5{ENTER}");
    int exitKey = -1;
    int16_t value = 0;
    EXPECT_EQ(HeadlessRun([&] {
                  value = IntegerField("COUNT ", 123, Row, Column, 2, Fore, Back, 24, 2, exitKey);
              }),
              0);
    EXPECT_EQ(value, 2);
    EXPECT_EQ(exitKey, 0);
    EXPECT_EQ(HeadlessKeysLeft(), 2);
    // No prompt; the minimum in the entry area, normal colours.
    EXPECT_EQ(HeadlessRow(Row).substr(Column - 1, 8), "      2 ");
    ExpectAttributes(Column + 6, 2, Normal);
}

TEST_F(FieldsTest, IntegerAndTextFieldsLeaveTheColoursAlone) {
    SetColours(3, 4);
    HeadlessKeys("5{ENTER}ab{ENTER}");
    int exitKey = 0;
    // Both fields run in one call and share the key queue: the first Enter ends the integer field,
    // and "ab" with the second Enter goes to the text field.
    HeadlessRun([&] {
        IntegerField("N", 1, Row, Column, 2, Fore, Back, 9, 0, exitKey);
        TextField("T", "x", Row + 1, Column, 4, Fore, Back, exitKey);
    });
    EXPECT_EQ(CurrentFore(), 3);
    EXPECT_EQ(CurrentBack(), 4);
    EXPECT_TRUE(CursorVisible());
}

// ---- TextField ----

struct TextCase {
    std::string Keys;
    std::string Initial;
    int Width;
    int ExitKey;
    std::string Result;
    int Complaints;
};

TEST_F(FieldsTest, TextFieldCases) {
    // Text that fills the width ends the field with 999, as "h" does in one position and "abcd" in
    // four. Esc and Del give the initial text back, while Ins keeps the typed text. Space and "~"
    // are accepted as text; Tab is refused with one complaint.
    const TextCase cases[] = {
        {"h", "E", 1, 999, "h", 0},
        {"abc{ENTER}", "OLD", 8, 13, "abc", 0},
        {"a b~{ENTER}", "OLD", 8, 13, "a b~", 0},
        {"abc{ESC}", "OLD", 8, 27, "OLD", 0},
        {"abc{DEL}", "OLD", 8, 83, "OLD", 0},
        {"abc{INS}", "OLD", 8, 82, "abc", 0},
        {"{BS}{ENTER}", "OLD", 8, 13, "OLD", 0},  // a text field cannot be emptied
        {"ab{BS}c{ENTER}", "OLD", 8, 13, "ac", 0},
        {"{TAB}x{ENTER}", "OLD", 8, 13, "x", 1},
        {"abcd", "", 4, 999, "abcd", 0},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        HeadlessKeys(c.Keys);
        int exitKey = -1;
        std::string value;
        EXPECT_EQ(HeadlessRun([&] {
                      value =
                          TextField("NAME: ", c.Initial, Row, Column, c.Width, Fore, Back, exitKey);
                  }),
                  0);
        EXPECT_EQ(exitKey, c.ExitKey);
        EXPECT_EQ(value, c.Result);
        EXPECT_EQ(Complaints(), c.Complaints);
        std::string shown = c.Result;
        // The field pads its text with blanks to the full width, so leftovers of a longer initial
        // text would show as a mismatch.
        shown.resize(c.Width, ' ');
        EXPECT_EQ(EntryText(Column + 6, c.Width), shown);
        ExpectAttributes(Column + 6, c.Width, Normal);
    }
}

TEST_F(FieldsTest, TextFieldTooLongReturnsErrorWithoutWaiting) {
    struct ErrorCase {
        int Width;
        std::string Shown;
    };
    // The initial text has ten characters, more than any of these widths. The word ERROR is shown
    // whole even in a width of three, and padded with blanks when the width is larger, as with
    // eight.
    const ErrorCase cases[] = {{3, "ERROR"}, {5, "ERROR"}, {8, "ERROR   "}};
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.Width);
        // Without clearing, text from the case before could stand where this one expects blanks.
        ClearScreen();
        HeadlessKeys("x");
        int exitKey = -1;
        std::string value;
        EXPECT_EQ(HeadlessRun([&] {
                      value = TextField("NAME: ", "ABCDEFGHIJ", Row, Column, c.Width, Fore, Back,
                                        exitKey);
                  }),
                  0);
        EXPECT_EQ(value, "ERROR");
        EXPECT_EQ(exitKey, 0);
        EXPECT_EQ(HeadlessKeysLeft(), 1);
        EXPECT_EQ(HeadlessRow(Row).substr(Column - 1, 6), "      ");  // no prompt
        // One cell beyond the shown text is read as well, to prove that nothing follows it.
        EXPECT_EQ(EntryText(Column + 6, c.Shown.size() + 1), c.Shown + " ");
        ExpectAttributes(Column + 6, c.Shown.size(), Normal);
        // The field never took the "x". Left in the queue, it would make the next case count two
        // unread keys where it expects one.
        HeadlessRun([] { WaitKey(); });  // the unread key
    }
}

TEST_F(FieldsTest, TextFieldShowsTheInitialTextPaddedInReverse) {
    int exitKey = 0;
    // With no keys queued the field is stopped at its first wait. The prompt is three characters,
    // so the five highlighted cells start at Column + 3, blanks included, and the cursor waits on
    // the first of them.
    EXPECT_EQ(HeadlessRun([&] { TextField("F: ", "AB", Row, Column, 5, Fore, Back, exitKey); }),
              -1);
    EXPECT_EQ(HeadlessRow(Row).substr(Column - 1, 8), "F: AB   ");
    ExpectAttributes(Column, 3, Normal);
    ExpectAttributes(Column + 3, 5, Reverse);
    EXPECT_EQ(CursorColumn(), Column + 3);
    EXPECT_TRUE(CursorVisible());
}

// ---- NumberFieldKey ----

TEST_F(FieldsTest, NumberFieldKeyReturnsNavigationKeysOnly) {
    struct KeyCase {
        std::string Keys;
        int Result;
        int Complaints;
    };
    // This field edits nothing, so a digit is refused like a letter. Ins, which ends a number
    // field, is refused too: "{INS}a5{DEL}" makes three complaints before Del ends it.
    const KeyCase cases[] = {
        {"{ENTER}", 13, 0}, {"{ESC}", 27, 0},        {"{HOME}", 71, 0}, {"{END}", 79, 0},
        {"{DEL}", 83, 0},   {"{UP}", 72, 0},         {"{DOWN}", 80, 0}, {"{LEFT}", 75, 0},
        {"{RIGHT}", 77, 0}, {"{INS}a5{DEL}", 83, 3},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        HeadlessKeys(c.Keys);
        int key = -1;
        EXPECT_EQ(HeadlessRun([&] {
                      key = NumberFieldKey("LENGTH ", 2.25f, Row, Column, "##.###", Fore, Back);
                  }),
                  0);
        EXPECT_EQ(key, c.Result);
        EXPECT_EQ(Complaints(), c.Complaints);
        EXPECT_EQ(EntryText(Column + 7, 6), " 2.250");
        ExpectAttributes(Column + 7, 6, Normal);
        // The cursor stays visible here, whereas NumberField hides it when it ends.
        EXPECT_TRUE(CursorVisible());
        EXPECT_EQ(CurrentFore(), Fore);
        EXPECT_EQ(CurrentBack(), Back);
    }
}

TEST_F(FieldsTest, NumberFieldKeyHighlightsWhileWaiting) {
    EXPECT_EQ(HeadlessRun([&] { NumberFieldKey("L ", 2.25f, Row, Column, "##.###", Fore, Back); }),
              -1);
    ExpectAttributes(Column, 2, Normal);
    // The picture "##.###" sets the highlight at six cells, right after the two-character prompt.
    ExpectAttributes(Column + 2, 6, Reverse);
    EXPECT_EQ(CursorColumn(), Column + 2);
    EXPECT_TRUE(CursorVisible());
}

// ---- ErrorTones ----

TEST_F(FieldsTest, ErrorTonesAreThreeTonesInOrder) {
    // Only the tones of the one call below may be in the record, as the positions in the list are
    // compared.
    HeadlessClearSounds();
    ErrorTones();
    const std::vector<HeardSound>& sounds = HeadlessSounds();
    // This has to stop the test on a mismatch, since the loop below indexes three entries. Three
    // is also the number that Complaints divides by.
    ASSERT_EQ(sounds.size(), 3u);
    const int hertz[] = {1000, 1500, 500};
    const int ticks[] = {1, 2, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(sounds[i].IsBeep);
        EXPECT_EQ(sounds[i].Hertz, hertz[i]);
        EXPECT_EQ(sounds[i].Ticks, ticks[i]);
    }
}

}  // namespace
