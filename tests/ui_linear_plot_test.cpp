// The linear plot's positions and a side-lobe scan drawn on it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/pattern.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "ui/linear_plot.h"

namespace {

// The positions, the plane letter and the drawn scan are tested from the arithmetic up to the
// screen. Angles from 0 to pi map to columns 50 to 590, and a level maps to row 4 + 3 * level, so
// 1.5 gives 8.5, which rounds to the even 8. The scan tests put a reference design in the shared
// State and calculate it before drawing. They then compare the lit points and the lobe count with
// what the engine gives for the same plane.
TEST(LinearPlotPosition, RoundsHalvesToEven) {
    EXPECT_EQ(LinearPlotX(0), 50);
    EXPECT_EQ(LinearPlotX(3.1415925f), 590);
    EXPECT_EQ(LinearPlotY(0), 4);
    EXPECT_EQ(LinearPlotY(60), 184);
    EXPECT_EQ(LinearPlotY(0.5f), 6);    // 5.5 to 6
    EXPECT_EQ(LinearPlotY(1.5f), 8);    // 8.5 to 8
    EXPECT_EQ(LinearPlotY(12.5f), 42);  // 41.5 to 42
}

// A typed letter names its plane in either case and keeps the case typed;
// anything else names none and leaves the choice as it was.
TEST(PlaneLetter, NamesThePlaneAndKeepsTheLetterAsTyped) {
    const struct {
        const char* Typed;
        bool Named;
        Plane Which;
        char Letter;
    } cases[] = {
        {"E", true, Plane::E, 'E'}, {"e", true, Plane::E, 'e'}, {"H", true, Plane::H, 'H'},
        {"h", true, Plane::H, 'h'}, {"x", false, Plane::H, 'x'}, {"", false, Plane::H, 'x'},
        {"EH", false, Plane::H, 'x'}, {" E", false, Plane::H, 'x'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Typed + "\"");
        // The starting letter is no plane's, so a refused "EH" or " E" that still stored its
        // letter would show.
        PlaneChoice choice{Plane::H, 'x'};
        EXPECT_EQ(ReadPlaneLetter(c.Typed, choice), c.Named);
        EXPECT_EQ(choice.Which, c.Which);
        EXPECT_EQ(choice.Letter, c.Letter);
    }
}

// The reset comes first because it would wipe out the design. Callers still have to run
// CalculateDesign before they scan.
void LongBeam() {
    ResetState();
    PutTwentyFourElementDesign();
}

// The text placed on row 25 of the graphics screen, blanks where none stands.
std::string GraphicsTextRow25() {
    std::string row;
    for (int column = 1; column <= GraphicsTextColumns; ++column) {
        const uint8_t c = GraphicsTextChar(25, column);
        // A zero cell means no text was placed there. It becomes a blank so that the row can be
        // compared as an 80-character string.
        row += c == 0 ? ' ' : static_cast<char>(c);
    }
    return row;
}

class LinearPlotScanTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }
};

TEST_F(LinearPlotScanTest, DrawsEveryPointOnTheGraphicsScreenAndNothingInText) {
    LongBeam();
    State.PlotColour = 14;
    CalculateDesign();
    float worst = 0;
    // The first call is made in text mode and must not switch the screen to graphics.
    DrawSideLobeScan(Plane::E, worst);
    EXPECT_EQ(ScreenMode(), TextMode);

    for (int mode : {EgaMode, CgaMode}) {
        SCOPED_TRACE(mode);
        SetColours(15, 1);
        SetScreenMode(mode);
        // Rows are worked out for the CGA height and stretched by 1.75 for EGA, so level 0 at row
        // 4 lands on row 7.
        const double s = mode == EgaMode ? 1.75 : 1.0;
        std::vector<double> levels(ScanPoints + 1);
        std::vector<float> angles(ScanPoints + 1);
        // The expected points come from the engine's own pass, and n is the number of levels it
        // filled in.
        const int n = PatternPass(Plane::E, levels.data());
        ScanAngles(angles.data());
        DrawSideLobeScan(Plane::E, worst);
        // EGA draws in State.PlotColour, set to 14 above; in CGA mode a lit point reads as 1.
        const int lit = mode == EgaMode ? 14 : 1;
        EXPECT_EQ(GraphicsPoint(50, static_cast<int>(4 * s + 0.5)), lit);
        int drawn = 0;
        for (int p = 0; p < n; ++p) {
            const int x = LinearPlotX(angles[p]);
            // The scaling comes before the rounding, and halves go to the even row, so the test
            // looks at the same pixel as the plot.
            const int y = RoundHalfEven(LinearPlotY(static_cast<float>(levels[p])) * s);
            drawn += GraphicsPoint(x, y) == lit;
        }
        EXPECT_EQ(drawn, n);
        int total = 0;
        for (int y = 0; y < GraphicsHeight(); ++y) {
            for (int x = 0; x < 640; ++x) total += GraphicsPoint(x, y) != 0;
        }
        // Neighbouring points may share a pixel, so fewer than n can be lit, but more would mean
        // something else was drawn.
        EXPECT_LE(total, n);
        EXPECT_GE(total, 200);
    }
}

TEST_F(LinearPlotScanTest, DrawnScanCountsAsTheEngineAndShowsTheCountOnRequest) {
    struct Case {
        const char* Plane;
        bool ShowCount;
    };
    const Case cases[] = {{"E", false}, {"E", true}, {"h", true}};
    LongBeam();
    CalculateDesign();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Plane) + (c.ShowCount ? " with the count" : ""));
        PlaneChoice plane;
        ASSERT_TRUE(ReadPlaneLetter(c.Plane, plane));
        SetColours(15, 1);
        SetScreenMode(EgaMode);
        SideLobeScanPoints points;
        float expected = 0;
        // The engine's scan runs without drawing and supplies the worst level, the count and the
        // recorded points that the drawn scan has to match.
        const SideLobeCount engine = SideLobeScan(plane.Which, expected, &points);
        ASSERT_GT(engine.Count, 1);
        float worst = -1;
        const SideLobeCount drawn = DrawSideLobeScan(plane.Which, worst, c.ShowCount);
        EXPECT_EQ(drawn.Count, engine.Count);
        EXPECT_FLOAT_EQ(drawn.Sum, engine.Sum);
        EXPECT_FLOAT_EQ(worst, expected);
        // The count as it stood after the last lobe the scan ended.
        const int shown = points.LobesSoFar[points.Count - 1];
        const std::string row =
            c.ShowCount ? FormatPicture("NUMBER OF SIDE LOBES =  ###", {shown}) : std::string();
        // When the count is not asked for, row is empty and all 80 cells must be blank.
        EXPECT_EQ(GraphicsTextRow25(), row + std::string(80 - row.size(), ' '));
    }
}

}  // namespace
