// MakeWindow: frames, titles, shadow band, exploding opening, clipping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "tests/support/headless.h"
#include "ui/makewind.h"

namespace {

// MakeWindow takes the bounds of the interior, and the frame lies one cell outside them on each
// side. The tests cover the screen with a marker or clear it, draw a window, and read characters
// and attributes back cell by cell, so both missing and stray cells show. The exploding opening is
// checked twice: through the list of rectangles from ExplodeSteps and through the finished screen.
// PutClipped is tested alone at the end for text that runs off the screen.
class MakeWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }

    // Fills the screen with a marker so that every written cell shows.
    static void FillScreen(char marker, int attribute) {
        for (int row = 1; row <= ScreenRows; ++row) {
            PutText(std::string(ScreenColumns, marker), row, 1, attribute);
        }
    }

    // The two flags are taken by value, so tests can pass plain numbers. MakeWindow sets its flag
    // arguments to zero, and here that reaches only these copies.
    static void Draw(int top, int left, int bottom, int right, int style, int fore, int back,
                     int16_t explode, int16_t shadow, const std::string& title) {
        MakeWindow(top, left, bottom, right, style, fore, back, explode, shadow, title);
    }
};

// The character codes expected for one style. One horizontal code serves both the top and bottom
// edges, and one vertical code both sides.
struct StyleCase {
    int Style;
    int TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight;
};

TEST_F(MakeWindowTest, EachStyleDrawsItsFrameCharactersAroundABlankInterior) {
    const StyleCase cases[] = {
        {0, 32, 32, 32, 32, 32, 32},       {1, 218, 196, 191, 179, 192, 217},
        {2, 201, 205, 187, 186, 200, 188}, {3, 214, 196, 183, 186, 211, 189},
        {4, 213, 205, 184, 179, 212, 190},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.Style));
        FillScreen('x', 7);
        // The interior is rows 5 to 8 and columns 10 to 30, so the frame stands on rows 4 and 9
        // and columns 9 and 31.
        Draw(5, 10, 8, 30, c.Style, 14, 2, 0, 0, "");
        const int attribute = 2 * 16 + 14;
        EXPECT_EQ(ScreenChar(4, 9), c.TopLeft);
        EXPECT_EQ(ScreenChar(4, 31), c.TopRight);
        EXPECT_EQ(ScreenChar(9, 9), c.BottomLeft);
        EXPECT_EQ(ScreenChar(9, 31), c.BottomRight);
        for (int column = 10; column <= 30; ++column) {
            EXPECT_EQ(ScreenChar(4, column), c.Horizontal);
            EXPECT_EQ(ScreenChar(9, column), c.Horizontal);
        }
        for (int row = 5; row <= 8; ++row) {
            EXPECT_EQ(ScreenChar(row, 9), c.Vertical);
            EXPECT_EQ(ScreenChar(row, 31), c.Vertical);
            for (int column = 10; column <= 30; ++column) EXPECT_EQ(ScreenChar(row, column), ' ');
        }
        // Frame and interior share one attribute. The marker must survive in the cells just
        // outside, on all four sides.
        for (int row = 4; row <= 9; ++row) {
            for (int column = 9; column <= 31; ++column) {
                EXPECT_EQ(ScreenAttr(row, column), attribute) << row << "," << column;
            }
            // Nothing outside the frame.
            EXPECT_EQ(ScreenChar(row, 8), 'x');
            EXPECT_EQ(ScreenChar(row, 32), 'x');
        }
        for (int column = 9; column <= 31; ++column) {
            EXPECT_EQ(ScreenChar(3, column), 'x');
            EXPECT_EQ(ScreenChar(10, column), 'x');
        }
    }
}

struct TitleCase {
    std::string Title;
    bool Shown;
};

TEST_F(MakeWindowTest, TitleIsShownOnlyWhenAtMostThreeShorterThanTheInterior) {
    // Interior columns 20 to 29: W = 10, so titles of up to 7 characters fit.
    const TitleCase cases[] = {
        {"ABCDEFG", true},
        {"ABCDEFGH", false},
        {"A", true},
        {"", false},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE("title '" + c.Title + "'");
        ClearScreen();
        Draw(5, 20, 7, 29, 1, 15, 1, 0, 0, c.Title);
        // The top edge without a title is twelve cells: a corner, ten edge characters and a
        // corner, from column 19 to column 30.
        std::string expected = std::string(1, char(218)) + std::string(10, char(196)) + char(191);
        // The title starts right after the corner, and its brackets take two more cells. "ABCDEFG"
        // uses nine of the ten edge cells; "ABCDEFGH" would use all ten and is left out.
        if (c.Shown) expected.replace(1, c.Title.size() + 2, "[" + c.Title + "]");
        for (int i = 0; i < 12; ++i) {
            // Frame codes are above 127 and turn negative where char is signed, so they are cast
            // before being compared with the screen.
            EXPECT_EQ(ScreenChar(4, 19 + i), static_cast<unsigned char>(expected[i])) << i;
        }
    }
    // The longest title leaves the last edge character and the corner.
    ClearScreen();
    Draw(5, 20, 7, 29, 1, 15, 1, 0, 0, "ABCDEFG");
    EXPECT_EQ(ScreenChar(4, 20), '[');
    EXPECT_EQ(ScreenChar(4, 28), ']');
    EXPECT_EQ(ScreenChar(4, 29), 196);
    EXPECT_EQ(ScreenChar(4, 30), 191);
}

TEST_F(MakeWindowTest, StyleZeroWithTitleShowsTheBracketsInABlankMargin) {
    FillScreen('x', 7);
    Draw(5, 20, 7, 40, 0, 15, 1, 0, 0, "HELLO");
    // The interior is 21 columns wide, so the frame row has 23 cells from column 19. The title
    // takes eight of them with the leading blank, and 15 blanks follow.
    EXPECT_EQ(HeadlessRow(4).substr(18, 23), " [HELLO]               ");
    EXPECT_EQ(HeadlessRow(8).substr(18, 23), std::string(23, ' '));
    EXPECT_EQ(ScreenAttr(4, 19), 0x1F);
    EXPECT_EQ(ScreenChar(4, 18), 'x');
}

TEST_F(MakeWindowTest, ShadowIsABandLeftOfAndBelowTheFrame) {
    FillScreen('x', 0x17);
    // Any nonzero shadow flag asks for the band, and the window must not explode, since an
    // exploding one gets none.
    Draw(8, 30, 12, 50, 1, 15, 1, 0, -1, "");
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            // The shadow is the frame moved two columns left and one row down: rows 8 to 14 and
            // columns 27 to 49. The frame covers most of it, leaving two columns at the left and
            // one row below.
            const bool frame = row >= 7 && row <= 13 && column >= 29 && column <= 51;
            const bool leftBand = row >= 8 && row <= 14 && (column == 27 || column == 28);
            const bool bottomBand = row == 14 && column >= 27 && column <= 49;
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(column));
            // The frame is tested first, because the frame must win wherever it and the shadow
            // overlap.
            if (frame) {
                EXPECT_EQ(ScreenAttr(row, column), 0x1F);
            } else if (leftBand || bottomBand) {
                EXPECT_EQ(ScreenChar(row, column), ' ');
                EXPECT_EQ(ScreenAttr(row, column), 0);
            } else {
                EXPECT_EQ(ScreenChar(row, column), 'x');
                EXPECT_EQ(ScreenAttr(row, column), 0x17);
            }
        }
    }
}

TEST_F(MakeWindowTest, FlagsReadZeroAfterwards) {
    struct FlagCase {
        int16_t Explode, Shadow;
    };
    // The flags are cleared whatever they held, including values other than -1, so a caller has to
    // set them again before each window.
    const FlagCase cases[] = {{-1, -1}, {1, 0}, {0, 5}, {0, 0}};
    for (const FlagCase& c : cases) {
        int16_t explode = c.Explode, shadow = c.Shadow;
        MakeWindow(10, 20, 15, 60, 1, 14, 2, explode, shadow, "T");
        EXPECT_EQ(explode, 0);
        EXPECT_EQ(shadow, 0);
    }
}

TEST_F(MakeWindowTest, ExplodingWindowNeverGetsAShadowAndEndsAsThePlainWindow) {
    FillScreen('x', 0x17);
    // Both flags are set, so this also shows that exploding overrules the shadow.
    Draw(10, 20, 15, 60, 1, 14, 2, -1, -1, "DIALOG");
    std::vector<std::string> exploded;
    std::vector<std::string> attributes;
    for (int row = 1; row <= ScreenRows; ++row) {
        exploded.push_back(ScreenRowText(row));
        std::string a;
        // Attributes are packed into a string one char each and cast back to unsigned when
        // compared, since a char may be signed.
        for (int column = 1; column <= ScreenColumns; ++column) a += char(ScreenAttr(row, column));
        attributes.push_back(a);
    }
    // The screen is filled again so that the plain window cannot pass on cells left by the
    // exploding one.
    FillScreen('x', 0x17);
    Draw(10, 20, 15, 60, 1, 14, 2, 0, 0, "DIALOG");
    for (int row = 1; row <= ScreenRows; ++row) {
        EXPECT_EQ(ScreenRowText(row), exploded[row - 1]) << row;
        for (int column = 1; column <= ScreenColumns; ++column) {
            EXPECT_EQ(ScreenAttr(row, column),
                      static_cast<unsigned char>(attributes[row - 1][column - 1]));
        }
    }
    // No black cell where a shadow would be.
    EXPECT_EQ(ScreenAttr(16, 17), 0x17);
    EXPECT_EQ(ScreenAttr(17, 30), 0x17);
}

TEST_F(MakeWindowTest, ExplodeStepsGrowThreeColumnsAndOneRowAtATime) {
    struct Step {
        int Top, Left, Bottom, Right;
    };
    // Each step moves the left and right edges three columns outwards and the top and bottom one
    // row, and stops each at the window's bound. The rows reach 10 and 15 at the second step and
    // stay there. The last step would put the left edge at 19 and is held at 20.
    const std::vector<Step> expected = {
        {11, 37, 14, 43}, {10, 34, 15, 46}, {10, 31, 15, 49}, {10, 28, 15, 52},
        {10, 25, 15, 55}, {10, 22, 15, 58}, {10, 20, 15, 60},
    };
    const std::vector<WindowRect> steps = ExplodeSteps(10, 20, 15, 60);
    // The loop indexes both lists by the same number, so unequal sizes must end the test here.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i + 1));
        EXPECT_EQ(steps[i].Top, expected[i].Top);
        EXPECT_EQ(steps[i].Left, expected[i].Left);
        EXPECT_EQ(steps[i].Bottom, expected[i].Bottom);
        EXPECT_EQ(steps[i].Right, expected[i].Right);
    }
}

TEST_F(MakeWindowTest, ExplodeStepsOfOtherShapes) {
    struct ShapeCase {
        int Top, Left, Bottom, Right;
        size_t Count;
        WindowRect First;
    };
    // The count follows from the slower direction. From row 11 up to row 3 takes eight more steps
    // after the first, so nine; from column 37 out to column 10 takes nine more, so ten.
    const ShapeCase cases[] = {
        // A tall narrow window keeps growing in height after its width is reached.
        {3, 40, 22, 42, 9, {11, 40, 14, 42}},
        // A single cell is drawn once.
        {5, 5, 5, 5, 1, {5, 5, 5, 5}},
        // The unexpected-error box.
        {10, 10, 18, 70, 10, {13, 37, 15, 43}},
    };
    for (const ShapeCase& c : cases) {
        const std::vector<WindowRect> steps = ExplodeSteps(c.Top, c.Left, c.Bottom, c.Right);
        ASSERT_EQ(steps.size(), c.Count);
        EXPECT_EQ(steps.front().Top, c.First.Top);
        EXPECT_EQ(steps.front().Left, c.First.Left);
        EXPECT_EQ(steps.front().Bottom, c.First.Bottom);
        EXPECT_EQ(steps.front().Right, c.First.Right);
        // The last rectangle must be the window itself, or the opening would end short of its full
        // size.
        EXPECT_EQ(steps.back().Top, c.Top);
        EXPECT_EQ(steps.back().Left, c.Left);
        EXPECT_EQ(steps.back().Bottom, c.Bottom);
        EXPECT_EQ(steps.back().Right, c.Right);
    }
}

TEST_F(MakeWindowTest, BackgroundAboveSevenDropsTheHighBitForegroundStaysBright) {
    Draw(5, 5, 6, 10, 1, 14, 9, 0, 0, "");
    // A background of 9 becomes 9 & 7 = 1, giving 1 * 16 + 14 = 30. In the same way 15 becomes 7
    // below, which keeps the blink bit clear.
    EXPECT_EQ(ScreenAttr(4, 4), 1 * 16 + 14);
    EXPECT_EQ(ScreenAttr(5, 7), 1 * 16 + 14);
    Draw(5, 5, 6, 10, 1, 14, 15, 0, 0, "");
    EXPECT_EQ(ScreenAttr(5, 7), 7 * 16 + 14);
}

TEST_F(MakeWindowTest, CursorAndConsoleColoursAreLeftAlone) {
    SetColours(3, 4);
    PlaceCursor(20, 33, true);
    // The explode flag is set so that the path with repeated drawing is covered as well, with
    // colours that differ from the console's.
    Draw(5, 5, 10, 40, 2, 14, 2, -1, -1, "X");
    EXPECT_EQ(CursorRow(), 20);
    EXPECT_EQ(CursorColumn(), 33);
    EXPECT_TRUE(CursorVisible());
    EXPECT_EQ(CurrentFore(), 3);
    EXPECT_EQ(CurrentBack(), 4);
}

TEST_F(MakeWindowTest, NothingIsWrittenOutsideTheScreen) {
    struct EdgeCase {
        int Top, Left, Bottom, Right;
        int16_t Shadow;
    };
    // Frames and shadows that would leave the screen on each side.
    const EdgeCase cases[] = {
        {1, 1, 25, 80, -1},
        {3, 70, 6, 80, 0},  // right edge at column 81
        {3, 2, 6, 20, -1},  // shadow from column -1
        {22, 10, 25, 20, -1},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Top) + "," + std::to_string(c.Left));
        FillScreen('x', 0x17);
        Draw(c.Top, c.Left, c.Bottom, c.Right, 1, 15, 1, 0, c.Shadow, "TITLE");
        for (int row = 1; row <= ScreenRows; ++row) {
            for (int column = 1; column <= ScreenColumns; ++column) {
                const bool frame = row >= c.Top - 1 && row <= c.Bottom + 1 &&
                                   column >= c.Left - 1 && column <= c.Right + 1;
                // The band is given here as the whole shadow rectangle, two columns left of the
                // frame and one row down, including the part under the frame.
                const bool band = c.Shadow != 0 && row >= c.Top && row <= c.Bottom + 2 &&
                                  column >= c.Left - 3 && column <= c.Right - 1;
                // Only cells that neither frame nor shadow may touch are checked. The assertion
                // ends the test at the first stray one rather than reporting a screenful.
                if (!frame && !band) {
                    ASSERT_EQ(ScreenChar(row, column), 'x') << row << "," << column;
                }
            }
        }
    }
    // The right frame edge at column 81 is dropped rather than wrapped onto the next row.
    FillScreen('x', 0x17);
    Draw(3, 70, 6, 80, 1, 15, 1, 0, 0, "");
    // The rest of the top edge is still drawn up to column 80, and the left side at column 69 is
    // intact.
    EXPECT_EQ(ScreenChar(2, 80), 196);
    EXPECT_EQ(ScreenChar(3, 1), 'x');
    EXPECT_EQ(ScreenChar(3, 69), 179);
}

TEST_F(MakeWindowTest, PutClippedKeepsToItsRow) {
    FillScreen('x', 0x17);
    // Columns 77 to 80 take four characters; the "EF" left over must not run on to row 4.
    PutClipped("ABCDEF", 3, 77, 0x1F);
    EXPECT_EQ(HeadlessRow(3).substr(76), "ABCD");
    EXPECT_EQ(ScreenChar(4, 1), 'x');
    // Columns -2, -1 and 0 would hold "ABC", so "D" is the first character on the screen, at
    // column 1.
    PutClipped("ABCDEF", 5, -2, 0x1F);
    EXPECT_EQ(HeadlessRow(5).substr(0, 4), "DEFx");
    // Rows above and below the screen are ignored altogether, not moved to the nearest row.
    PutClipped("ABC", 0, 1, 0x1F);
    PutClipped("ABC", 26, 1, 0x1F);
    EXPECT_EQ(HeadlessRow(1).substr(0, 3), "xxx");
    EXPECT_EQ(HeadlessRow(25).substr(0, 3), "xxx");
}

}  // namespace
