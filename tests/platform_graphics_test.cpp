// The graphics screen: modes, lines, pixels, circles, text and reading pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/testing.h"
#include "tests/support/headless.h"

namespace {

// Draws on the graphics screen through its public calls and reads the result back pixel by pixel,
// so lines, circles, text and mode changes are checked without a real terminal. The mode, the
// pixels, the text record and the point where a continued line starts belong to the screen and not
// to the fixture. Each fixture test therefore picks its mode before drawing, and the graphics are
// reset before the headless session ends. The glyph test stands outside the fixture because it
// only asks the font for its rows.
class GraphicsTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override {
        ResetGraphics();
        HeadlessStop();
    }
    // Pixels of a row segment as a string of hex colour digits.
    std::string Row(int y, int x1, int x2) {
        std::string s;
        // Both ends count, so Row(5, 0, 10) gives 11 digits. The colour indexes the digits
        // directly and must stay within 0 to 15.
        for (int x = x1; x <= x2; ++x) s += "0123456789ABCDEF"[GraphicsPoint(x, y)];
        return s;
    }
    // Counts pixels that do not read as 0. In text mode the height is 0, so the loop never runs
    // and the count is 0.
    int CountLit() {
        int n = 0;
        for (int y = 0; y < GraphicsHeight(); ++y) {
            for (int x = 0; x < GraphicsWidth(); ++x) n += GraphicsPoint(x, y) != 0;
        }
        return n;
    }
};

TEST_F(GraphicsTest, ModesAndTheBackgroundOnEntry) {
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(GraphicsHeight(), 0);
    // The colours are set before the mode because entering graphics takes the current background.
    SetColours(14, 1);
    SetScreenMode(EgaMode);
    EXPECT_EQ(ScreenMode(), EgaMode);
    EXPECT_EQ(GraphicsWidth(), 640);
    EXPECT_EQ(GraphicsHeight(), 350);
    EXPECT_EQ(GraphicsCellHeight(), 14);
    EXPECT_EQ(GraphicsBackground(), 1);
    // The background is kept apart from the pixels: it is colour 1 here, yet untouched pixels read
    // as 0.
    EXPECT_EQ(CountLit(), 0);
    SetColours(7, 0);
    SetScreenMode(CgaMode);
    EXPECT_EQ(GraphicsHeight(), 200);
    EXPECT_EQ(GraphicsCellHeight(), 8);
    EXPECT_EQ(GraphicsBackground(), 0);
    SetScreenMode(TextMode);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(GraphicsFramebuffer(), nullptr);
    EXPECT_EQ(GraphicsPoint(0, 0), 0);
}

TEST_F(GraphicsTest, EnteringGraphicsClearsTheFramebuffer) {
    SetScreenMode(EgaMode);
    GraphicsLine(0, 0, 639, 349, 15);
    SetScreenMode(TextMode);
    SetScreenMode(EgaMode);
    EXPECT_EQ(CountLit(), 0);
}

TEST_F(GraphicsTest, BackToTextClearsTheTextScreen) {
    PrintText("BEFORE");
    SetScreenMode(EgaMode);
    SetScreenMode(TextMode);
    EXPECT_EQ(HeadlessRow(1), std::string(80, ' '));
}

TEST_F(GraphicsTest, LinesAndContinuedLinesOnBothScreens) {
    for (int mode : {EgaMode, CgaMode}) {
        SCOPED_TRACE(mode);
        SetScreenMode(mode);
        int lit = mode == EgaMode ? 14 : 1;
        GraphicsLine(2, 5, 8, 5, 14);
        // Columns 2 to 8 include both ends, which makes seven lit pixels with two dark ones on
        // each side.
        EXPECT_EQ(Row(5, 0, 10), "00" + std::string(7, "0123456789ABCDEF"[lit]) + "00");
        // "To" alone continues from (8, 5).
        GraphicsLineTo(8, 9, 14);
        for (int y = 5; y <= 9; ++y) EXPECT_EQ(GraphicsPoint(8, y), lit) << y;
        EXPECT_EQ(GraphicsPoint(8, 10), 0);
        // Starts at (8, 9), where the previous continued line ended, so columns 4 to 8 are lit.
        GraphicsLineTo(4, 9, 14);
        EXPECT_EQ(Row(9, 3, 9), "0" + std::string(5, "0123456789ABCDEF"[lit]) + "0");
        // A diagonal has one pixel per step.
        GraphicsLine(20, 20, 30, 30, 14);
        for (int k = 0; k <= 10; ++k) EXPECT_EQ(GraphicsPoint(20 + k, 20 + k), lit);
        EXPECT_EQ(GraphicsPoint(21, 20), 0);
        // Lines leaving the screen are clipped, never wrapped.
        GraphicsLine(-100, 100, 1000, 100, 14);
        EXPECT_EQ(GraphicsPoint(0, 100), lit);
        EXPECT_EQ(GraphicsPoint(639, 100), lit);
        EXPECT_EQ(GraphicsPoint(0, 101), 0);
        SetScreenMode(TextMode);
    }
}

TEST_F(GraphicsTest, CoordinatesRoundHalvesToEven) {
    SetScreenMode(EgaMode);
    struct Case {
        double X, Y;
        int Px, Py;
    };
    // Rounding halves upwards would turn 2.5 into 3 and 0.5 into 1. Here they become 2 and 0,
    // while 3.5 becomes 4 and -0.5 lands on column 0.
    for (Case c : std::vector<Case>{{2.5, 3.5, 2, 4}, {10.4, 10.6, 10, 11}, {-0.5, 0.5, 0, 0}}) {
        // Setting the mode that is already on must clear the screen too, or the pixel of the
        // previous case would make the count 2.
        SetScreenMode(EgaMode);
        GraphicsPixel(c.X, c.Y, 12);
        EXPECT_EQ(GraphicsPoint(c.Px, c.Py), 12) << c.X << "," << c.Y;
        EXPECT_EQ(CountLit(), 1);
    }
}

TEST_F(GraphicsTest, CgaLightsEveryNonZeroColourAndEgaKeepsColourNumbers) {
    SetScreenMode(CgaMode);
    GraphicsPixel(1, 1, 14);
    GraphicsPixel(2, 1, 2);
    GraphicsPixel(3, 1, 0);
    EXPECT_EQ(Row(1, 1, 3), "110");
    SetScreenMode(EgaMode);
    for (int c = 0; c < 16; ++c) GraphicsPixel(c, 0, c);
    EXPECT_EQ(Row(0, 0, 15), "0123456789ABCDEF");
}

TEST_F(GraphicsTest, CircleIsAnEllipseWithTheModesAspect) {
    struct Case {
        int Mode;
        int Dy;  // rounded vertical radius for radius 100
    };
    // The vertical radius follows from showing the mode's rows on a 4:3 display, where 640 columns
    // match 480 square rows: 100 * 350 / 480 is 72.9, rounded to 73, and 100 * 200 / 480 is 41.7,
    // rounded to 42.
    for (Case c : std::vector<Case>{{EgaMode, 73}, {CgaMode, 42}}) {
        SCOPED_TRACE(c.Mode);
        SetScreenMode(c.Mode);
        int cy = c.Mode == EgaMode ? 175 : 100;
        GraphicsCircle(320, cy, 100, 15);
        EXPECT_NE(GraphicsPoint(420, cy), 0);
        EXPECT_NE(GraphicsPoint(220, cy), 0);
        EXPECT_NE(GraphicsPoint(320, cy - c.Dy), 0);
        EXPECT_NE(GraphicsPoint(320, cy + c.Dy), 0);
        // Dark just above the top and dark at the centre: the radius is exact and the circle is an
        // outline, not a disc.
        EXPECT_EQ(GraphicsPoint(320, cy - c.Dy - 1), 0);
        EXPECT_EQ(GraphicsPoint(320, cy), 0);
        EXPECT_EQ(GraphicsPoint(421, cy), 0);
        // The outline is closed: every column between the sides has a pixel
        // on the upper half.
        for (int x = 220; x <= 420; ++x) {
            bool any = false;
            for (int y = cy - c.Dy; y <= cy; ++y) any = any || GraphicsPoint(x, y) != 0;
            EXPECT_TRUE(any) << x;
        }
        // Continued lines start from the centre.
        GraphicsLineTo(320, cy + 5, 15);
        // The centre was dark after the circle, so a lit pixel here can only come from the
        // continued line.
        EXPECT_NE(GraphicsPoint(320, cy), 0);
        SetScreenMode(TextMode);
    }
}

TEST_F(GraphicsTest, TextIsDrawnWithTheFontInItsCell) {
    for (int mode : {EgaMode, CgaMode}) {
        SCOPED_TRACE(mode);
        SetScreenMode(mode);
        int h = GraphicsCellHeight();
        GraphicsLine(0, 0, 639, 3 * h, 9);  // text cells are painted over
        GraphicsText(2, 3, "A7", 15);
        int lit = mode == EgaMode ? 15 : 1;
        for (int k = 0; k < 2; ++k) {
            unsigned char ch = "A7"[k];
            for (int y = 0; y < h; ++y) {
                uint8_t bits = FontRow(ch, y, h);
                for (int x = 0; x < 8; ++x) {
                    // The highest bit is the leftmost pixel. Clear bits expect 0, since a
                    // character paints its whole cell and not just its strokes.
                    int expected = (bits & (0x80 >> x)) ? lit : 0;
                    // Text rows and columns count from 1, so row 2, column 3 starts at x = (3 - 1)
                    // * 8 = 16 and y = h.
                    EXPECT_EQ(GraphicsPoint(16 + 8 * k + x, h + y), expected)
                        << ch << " " << x << "," << y;
                }
            }
        }
        EXPECT_EQ(GraphicsTextChar(2, 3), 'A');
        EXPECT_EQ(GraphicsTextChar(2, 4), '7');
        // The record holds the colour as the screen stores it, so 15 comes back as 1 in the
        // two-colour mode.
        EXPECT_EQ(GraphicsTextColour(2, 3), lit);
        EXPECT_EQ(GraphicsTextChar(2, 5), 0);
        // Overwriting with blanks clears the record.
        GraphicsText(2, 3, "  ", 15);
        EXPECT_EQ(GraphicsTextChar(2, 3), 0);
        // A text past column 80 continues on the next row.
        GraphicsText(5, 80, "XY", 15);
        EXPECT_EQ(GraphicsTextChar(5, 80), 'X');
        EXPECT_EQ(GraphicsTextChar(6, 1), 'Y');
        SetScreenMode(TextMode);
        // Leaving graphics drops the text record along with the picture.
        EXPECT_EQ(GraphicsTextChar(5, 80), 0);
    }
}

TEST(Font, EveryPrintableCharacterHasItsOwnGlyph) {
    for (int h : {8, 14}) {
        std::set<std::vector<uint8_t>> seen;
        for (int c = 32; c < 127; ++c) {
            std::vector<uint8_t> rows;
            int lit = 0;
            for (int y = 0; y < h; ++y) {
                rows.push_back(FontRow(static_cast<unsigned char>(c), y, h));
                lit += __builtin_popcount(rows.back());
                // Columns 0, 6 and 7 keep the characters apart.
                EXPECT_EQ(rows.back() & 0x83, 0) << c;
            }
            EXPECT_EQ(lit == 0, c == ' ') << c;
            // The set refuses a glyph whose rows are all equal to an earlier one, which catches
            // two characters that look the same.
            EXPECT_TRUE(seen.insert(rows).second) << "glyph of " << c << " repeats";
        }
        // A character without a glyph and a row below the cell both give an empty row; valid rows
        // are 0 to h - 1.
        EXPECT_EQ(FontRow(200, 3, h), 0);
        EXPECT_EQ(FontRow('A', h, h), 0);
    }
}

TEST_F(GraphicsTest, ReadRectGivesOneColourPerByteRowByRow) {
    SetScreenMode(EgaMode);
    GraphicsPixel(10, 20, 4);
    GraphicsPixel(13, 20, 7);
    GraphicsPixel(10, 21, 12);
    // Both corners belong to the rectangle: 4 columns by 2 rows fill 8 bytes, and pixel (10, 21)
    // lands at index 4.
    uint8_t buffer[8];
    GraphicsReadRect(10, 20, 13, 21, buffer);
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 8),
              (std::vector<uint8_t>{4, 0, 0, 7, 12, 0, 0, 0}));
    // Outside the screen reads as 0.
    uint8_t edge[2] = {9, 9};
    GraphicsReadRect(639, 349, 640, 349, edge);
    EXPECT_EQ(edge[1], 0);
}

TEST_F(GraphicsTest, PngDumpOfTheGraphicsScreen) {
    std::string path = HeadlessFolder() + "/screen.png";
    // In text mode there is no graphics picture to write, so the dump reports failure.
    EXPECT_FALSE(HeadlessWritePng(path));
    SetScreenMode(EgaMode);
    GraphicsCircle(320, 175, 100, 14);
#ifdef KORVANE_HAVE_PNG
    ASSERT_TRUE(HeadlessWritePng(path));
    std::ifstream in(path, std::ios::binary);
    // Enough for the 8-byte signature, the chunk's length and type of 4 bytes each, then the width
    // at 16 and the height at 20.
    char header[24];
    in.read(header, sizeof header);
    EXPECT_EQ(std::string(header, 8), "\x89PNG\r\n\x1a\n");
    // Width and height in the header chunk.
    auto be32 = [&](int at) {
        // The casts keep a byte of 0x80 or more from being sign-extended over the higher bytes
        // where char is signed.
        return (static_cast<unsigned char>(header[at]) << 24) |
               (static_cast<unsigned char>(header[at + 1]) << 16) |
               (static_cast<unsigned char>(header[at + 2]) << 8) |
               static_cast<unsigned char>(header[at + 3]);
    };
    // The 640x350 screen as a 4:3 display shows it: square pixels.
    EXPECT_EQ(be32(16), 640);
    EXPECT_EQ(be32(20), 480);
#else
    EXPECT_FALSE(HeadlessWritePng(path));
#endif
}

}  // namespace
