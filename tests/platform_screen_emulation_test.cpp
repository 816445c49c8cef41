// What a terminal shows after the presenter's bytes: random pairs of frames
// (a whole first frame, then the difference to a second one) played into the
// test terminal, whose cells (character, colours, blink) and cursor must be
// those of the frame, in every colour mode, with and without UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <sstream>
#include <string>

#include "platform/escape_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "tests/support/terminal_emulator.h"

namespace {

int Distance(const EmulatedColour& c, const Rgb& want) {
    return (c.R - want.R) * (c.R - want.R) + (c.G - want.G) * (c.G - want.G) +
           (c.B - want.B) * (c.B - want.B);
}

// Whether the terminal's colour shows the PC colour in this mode: the PC
// colour itself for 16 ANSI colours (a VGA-palette terminal) and 24-bit
// colour; for 256 colours, one of the indexed colours 16..255 nearest to it.
bool Shows(const EmulatedColour& shown, int pcColour, ColourMode mode) {
    if (shown.IsDefault) return false;
    const Rgb want = PcColour(pcColour);
    if (mode != ColourMode::Cube256) return Distance(shown, want) == 0;
    static const auto nearest = [] {
        std::array<int, 16> d;
        for (int pc = 0; pc < 16; ++pc) {
            d[pc] = 1 << 30;
            for (int n = 16; n < 256; ++n) d[pc] = std::min(d[pc], Distance(XtermColour(n), PcColour(pc)));
        }
        return d;
    }();
    return Distance(shown, want) == nearest[pcColour];
}

std::string Describe(const EmulatedColour& c) {
    if (c.IsDefault) return "default";
    std::ostringstream out;
    out << int(c.R) << ',' << int(c.G) << ',' << int(c.B);
    return out.str();
}

// The first difference between the terminal and the frame, or "".
std::string Difference(const EmulatedTerminal& t, const TextFrame& frame, ColourMode mode,
                       bool utf8) {
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            const int i = (row - 1) * ScreenColumns + (column - 1);
            const uint8_t code = frame.Chars[i], attribute = frame.Attrs[i];
            const EmulatedCell& cell = EmulatorCell(t, row, column);
            const char32_t want =
                utf8 ? static_cast<char32_t>(Cp437ToUnicode(code))
                     : static_cast<char32_t>(static_cast<unsigned char>(CellText(code, false)[0]));
            const auto where = [&] {
                std::ostringstream out;
                out << "row " << row << " column " << column << " (code " << int(code)
                    << ", attribute " << int(attribute) << "): ";
                return out.str();
            };
            if (cell.Char != want) {
                return where() + "character " + std::to_string(cell.Char) + ", expected " +
                       std::to_string(want);
            }
            if (!Shows(cell.Foreground, attribute & 15, mode)) {
                return where() + "foreground " + Describe(cell.Foreground);
            }
            if (!Shows(cell.Background, (attribute >> 4) & 7, mode)) {
                return where() + "background " + Describe(cell.Background);
            }
            if (cell.Blink != ((attribute & 0x80) != 0)) return where() + "blink";
        }
    }
    if (t.CursorVisible != frame.CursorVisible) return "cursor visibility";
    if (frame.CursorVisible &&
        (t.CursorRow != frame.CursorRow || t.CursorColumn != frame.CursorColumn)) {
        return "cursor at " + std::to_string(t.CursorRow) + "," + std::to_string(t.CursorColumn) +
               ", expected " + std::to_string(frame.CursorRow) + "," +
               std::to_string(frame.CursorColumn);
    }
    return "";
}

// A screen like the program's: runs of cells in one attribute (so that
// unchanged cells of other colours stand between changed ones), characters
// from the whole code page with plain text more common.
TextFrame RandomFrame(std::mt19937& random) {
    TextFrame f;
    std::uniform_int_distribution<int> byte(0, 255), printable(32, 126), run(1, 12), coin(0, 3);
    int attribute = byte(random), left = 0;
    for (int i = 0; i < ScreenCells; ++i) {
        if (left-- <= 0) {
            attribute = byte(random);
            left = run(random);
        }
        f.Chars[i] = static_cast<uint8_t>(coin(random) == 0 ? byte(random) : printable(random));
        f.Attrs[i] = static_cast<uint8_t>(attribute);
    }
    f.CursorVisible = coin(random) != 0;
    f.CursorRow = std::uniform_int_distribution<int>(1, ScreenRows)(random);
    f.CursorColumn = std::uniform_int_distribution<int>(1, ScreenColumns)(random);
    return f;
}

// The first frame with some cells changed: scattered single cells, short
// runs, a few whole rows, in new characters, new colours or both; and the
// cursor sometimes moved or shown or hidden.
TextFrame Changed(const TextFrame& first, std::mt19937& random) {
    TextFrame f = first;
    std::uniform_int_distribution<int> byte(0, 255), cell(0, ScreenCells - 1), kind(0, 2),
        length(1, 6), coin(0, 3);
    const int changes = std::uniform_int_distribution<int>(0, 120)(random);
    for (int k = 0; k < changes; ++k) {
        const int start = cell(random), count = coin(random) == 0 ? ScreenColumns : length(random);
        const int what = kind(random);
        const uint8_t attribute = static_cast<uint8_t>(byte(random));
        for (int i = start; i < start + count && i < ScreenCells; ++i) {
            if (what != 1) f.Chars[i] = static_cast<uint8_t>(byte(random));
            if (what != 0) f.Attrs[i] = attribute;
        }
    }
    if (coin(random) == 0) f.CursorVisible = !f.CursorVisible;
    if (coin(random) == 0) {
        f.CursorRow = std::uniform_int_distribution<int>(1, ScreenRows)(random);
        f.CursorColumn = std::uniform_int_distribution<int>(1, ScreenColumns)(random);
    }
    return f;
}

struct Mode {
    ColourMode Colours;
    bool Utf8;
    const char* Name;
};

const Mode Modes[] = {
    {ColourMode::Ansi16, true, "16 colours, UTF-8"},
    {ColourMode::Cube256, true, "256 colours, UTF-8"},
    {ColourMode::TrueColour, true, "24-bit colour, UTF-8"},
    {ColourMode::Ansi16, false, "16 colours, ASCII"},
    {ColourMode::Cube256, false, "256 colours, ASCII"},
    {ColourMode::TrueColour, false, "24-bit colour, ASCII"},
};

TEST(ScreenEmulation, TheTerminalShowsEveryFrameOfRandomPairs) {
    std::mt19937 random(2024);
    for (const Mode& mode : Modes) {
        for (int pair = 0; pair < 150; ++pair) {
            const TextFrame first = RandomFrame(random);
            const TextFrame second = Changed(first, random);
            EmulatedTerminal t = MakeEmulatedTerminal(ScreenRows, ScreenColumns, mode.Utf8);
            EmulatorFeed(t, TakeTerminalOver);
            EmulatorFeed(t, RenderTextFrame(nullptr, first, mode.Colours, mode.Utf8));
            ASSERT_EQ(Difference(t, first, mode.Colours, mode.Utf8), "")
                << mode.Name << ", pair " << pair << ": the first frame";
            EmulatorFeed(t, RenderTextFrame(&first, second, mode.Colours, mode.Utf8));
            ASSERT_EQ(Difference(t, second, mode.Colours, mode.Utf8), "")
                << mode.Name << ", pair " << pair << ": the second frame";
            ASSERT_TRUE(t.Problems.empty()) << mode.Name << ": " << t.Problems.front();
            ASSERT_TRUE(t.Partial.empty()) << mode.Name << ": an unfinished sequence at the end";
            ASSERT_TRUE(t.AlternateScreen && !t.AutoWrap) << mode.Name;
        }
    }
}

TEST(ScreenEmulation, EqualFramesSendNothingAndGivingBackRestoresTheTerminal) {
    std::mt19937 random(77);
    const TextFrame frame = RandomFrame(random);
    EXPECT_EQ(RenderTextFrame(&frame, frame, ColourMode::Cube256, true), "");
    EmulatedTerminal t = MakeEmulatedTerminal(ScreenRows, ScreenColumns, true);
    EmulatorFeed(t, TakeTerminalOver);
    EXPECT_FALSE(t.CursorVisible);
    EmulatorFeed(t, RenderTextFrame(nullptr, frame, ColourMode::TrueColour, true));
    EmulatorFeed(t, GiveTerminalBack);
    EXPECT_TRUE(t.Problems.empty());
    EXPECT_FALSE(t.AlternateScreen);
    EXPECT_TRUE(t.AutoWrap);
    EXPECT_TRUE(t.CursorVisible);
    EXPECT_TRUE(t.Foreground.IsDefault && t.Background.IsDefault && !t.Blink);
}

// The test terminal itself, on hand-made bytes: it must see what a real one
// sees, or the comparisons above prove nothing.
TEST(ScreenEmulation, TheTestTerminalFollowsTheSequences) {
    EmulatedTerminal t = MakeEmulatedTerminal(25, 80, true);
    EmulatorFeed(t, "\x1b[?7l\x1b[0;5;38;5;196;48;2;1;2;3mA\x1b[3;79H\x1b[0;94;41mxyz");
    EmulatorFeed(t, "\x1b[2");  // a sequence cut between two writes
    EmulatorFeed(t, ";1H\xe2\x96");
    EmulatorFeed(t, "\x91\x1b[m!");
    const EmulatedCell& a = EmulatorCell(t, 1, 1);
    EXPECT_EQ(a.Char, U'A');
    EXPECT_TRUE(a.Blink);
    EXPECT_EQ(a.Foreground, XtermColour(196));
    EXPECT_EQ(Describe(a.Background), "1,2,3");
    EXPECT_EQ(EmulatorCell(t, 3, 79).Char, U'x');
    // No automatic wrap: the last column takes y, then z over it.
    EXPECT_EQ(EmulatorCell(t, 3, 80).Char, U'z');
    EXPECT_EQ(Describe(EmulatorCell(t, 3, 80).Foreground), "85,85,255");
    EXPECT_EQ(Describe(EmulatorCell(t, 3, 80).Background), "170,0,0");
    EXPECT_EQ(EmulatorCell(t, 4, 1).Char, U' ');
    EXPECT_EQ(EmulatorCell(t, 2, 1).Char, U'\u2591');
    EXPECT_TRUE(EmulatorCell(t, 2, 2).Foreground.IsDefault);
    EXPECT_EQ(EmulatorCell(t, 2, 2).Char, U'!');
    EXPECT_EQ(t.CursorRow, 2);
    EXPECT_EQ(t.CursorColumn, 3);
    EXPECT_TRUE(t.Problems.empty());
    // With wrap on, the next character after the last column goes to the next row.
    EmulatorFeed(t, "\x1b[?7h\x1b[5;80Hpq");
    EXPECT_EQ(EmulatorCell(t, 5, 80).Char, U'p');
    EXPECT_EQ(EmulatorCell(t, 6, 1).Char, U'q');
    // Erase in the current background.
    EmulatorFeed(t, "\x1b[44m\x1b[2J");
    EXPECT_EQ(EmulatorCell(t, 1, 1).Char, U' ');
    EXPECT_EQ(EmulatorCell(t, 25, 80).Background, XtermColour(4));
    // Unknown sequences are noted, not skipped.
    EmulatorFeed(t, "\x1b[1m\x1b[5A\x1b" "7");
    ASSERT_EQ(t.Problems.size(), 3u);
    EXPECT_EQ(t.Problems[0], "sequence ESC[1m");
}

}  // namespace
