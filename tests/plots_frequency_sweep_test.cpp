// Calculate / Sweep: the range dialog, the four graphs, and the end of the plot.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/menus.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "plots/frequency_sweep.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

// Exercises the frequency sweep in two ways: whole runs driven by scripted keys, and direct calls
// to the drawing, label and row functions. Each test starts from a fresh State holding the
// reference design at 144 MHz with EGA graphics on, then reads back text rows, pixels, beeps and
// printer bytes. A scripted run gives 0 once the sweep has returned and -1 when the keys run out
// while it still waits for input, so -1 often means that a dialog or question is on screen.
class FrequencySweepTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        // Set after both resets so that neither can undo it; the pixel rows expected below rely on
        // the 350-line screen.
        State.EgaGraphics = True;
        PutReferenceDesign();
    }
    void TearDown() override { HeadlessStop(); }

    static int Sweep(const std::string& keys) {
        // Clearing first makes the beep count cover this run alone, even when a test sweeps
        // several times.
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun([] { FrequencySweep(); });
    }
};

// Whether column x of the plot colour has a pixel between rows top and bottom.
bool PlotPixelInColumn(int x, int top, int bottom) {
    // Both end rows are included. Only the plot colour counts, so axes and ticks in another colour
    // are not taken for a trace.
    for (int y = top; y <= bottom; ++y) {
        if (GraphicsPoint(x, y) == State.PlotColour) return true;
    }
    return false;
}

TEST_F(FrequencySweepTest, RangeDialogOffersAroundTheDesignFrequency) {
    // With no keys the run stops in the first field, which shows its default: 5 percent below 144
    // is 136.8, and the second field offers 5 percent above, 151.2.
    EXPECT_EQ(Sweep(""), -1);
    EXPECT_EQ(HeadlessRow(9).substr(18, 19), "\xDA[FREQUENCY RANGE]\xC4");
    EXPECT_EQ(HeadlessRow(12).substr(24, 31), "FREQUENCY FROM (MHz) :  136.800");
    EXPECT_EQ(Sweep("{ENTER}"), -1);
    EXPECT_EQ(HeadlessRow(13).substr(24, 31), "FREQUENCY TO (MHz)   :  151.200");
}

TEST_F(FrequencySweepTest, EscInTheFirstFieldGivesOneToTwo) {
    HeadlessKeys("{ESC}");
    float from = 0, to = 0;
    int key = 0;
    // Called directly because the range and the closing key are not visible through a whole sweep.
    EXPECT_EQ(HeadlessRun([&] { AskFrequencyRange(from, to, key); }), 0);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 2);
    EXPECT_EQ(key, 27);
    EXPECT_EQ(HeadlessRow(13).substr(24, 9), std::string(9, ' '));  // no second field

    // A marker value: a sweep that is drawn and then left sets the gain to 0, so a surviving 5
    // shows that Esc left before that.
    State.Results.Gain = 5;
    EXPECT_EQ(Sweep("{ESC}"), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(HeadlessRow(25).find("TRY AGAIN!"), std::string::npos);
    EXPECT_EQ(State.Results.Gain, 5);  // results untouched
}

TEST_F(FrequencySweepTest, BadRangesAskAgain) {
    const char* const cases[] = {
        "0.5{ENTER}",            // out of range in the first field: 888
        "{ENTER}2001{ENTER}",    // out of range in the second
        "150{ENTER}140{ENTER}",  // to below from
        "150{ENTER}150{ENTER}",  // to equal to from
    };
    for (const char* keys : cases) {
        SCOPED_TRACE(keys);
        EXPECT_EQ(Sweep(keys), -1);  // the dialog again, waiting
        EXPECT_EQ(HeadlessRow(25).substr(4, 10), "TRY AGAIN!");
        EXPECT_EQ(HeadlessBeepCount(), 2);
        // The default is back, not the typed value such as 150, so a rejected range leaves nothing
        // behind in the dialog.
        EXPECT_EQ(HeadlessRow(12).substr(24, 31), "FREQUENCY FROM (MHz) :  136.800");
        EXPECT_EQ(ScreenMode(), TextMode);
    }
}

TEST_F(FrequencySweepTest, PointCountsFollowSinglePrecision) {
    struct Case {
        float From, To;
        int Points;
    };
    // Narrow ranges take steps below the spacing of singles there, which
    // rounding makes shorter still: never more than 51 points.
    const Case cases[] = {{100, 200, 51}, {144, 148, 50}, {144, 144.001f, 51}, {1296, 1296.1f, 51}};
    // The range is cut into 50 steps added up in single precision. From 100 to 200 the step of 2
    // is exact and gives 51 points; from 144 to 148 the step 0.08 rounds slightly up, so the 51st
    // point lands just past 148 and is dropped. Near 1296 the step rounds down and the sum never
    // reaches the end, so there the limit of 51 stops it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.To);
        EXPECT_EQ(DrawFrequencySweep(c.From, c.To), c.Points);
        EXPECT_EQ(State.Design.Frequency, 144);
        // No trace runs past its graph into the next one.
        int beyond = 0;
        // Points are 5 pixels apart from x = 16, so the 51st is at 266; the right-hand graphs lie
        // 320 further on, from 336 to 586. The columns scanned are the gaps after each.
        for (int y = 0; y < 350; ++y) {
            for (int x = 267; x < 336; ++x) beyond += GraphicsPoint(x, y) == State.PlotColour;
            for (int x = 587; x < 640; ++x) beyond += GraphicsPoint(x, y) == State.PlotColour;
        }
        EXPECT_EQ(beyond, 0);
    }
}

TEST_F(FrequencySweepTest, LabelsAndTexts) {
    DrawFrequencySweep(100, 200);
    const std::string labels = "100.00         150.00         200.00";
    // Four graphs, two by two, share the same labels: start, middle and end of the range.
    for (int row : {12, 24}) {
        for (int column : {1, 41}) {
            EXPECT_EQ(HeadlessGraphicsText(row, column, labels.size()), labels) << row << column;
        }
    }
    EXPECT_EQ(HeadlessGraphicsText(1, 1, 2), "20");
    EXPECT_EQ(HeadlessGraphicsText(15, 19, 6), "F/B dB");
    EXPECT_EQ(HeadlessGraphicsText(13, 40, 2), "50");
    EXPECT_EQ(HeadlessGraphicsText(22, 41, 1), "-");
    EXPECT_EQ(HeadlessGraphicsText(14, 60, 8), "Zin IMAG");
    EXPECT_EQ(HeadlessGraphicsText(25, 44, 24), "KORVANE  VER 4.1 QZ5ORB ");

    DrawFrequencySweep(144, 148);
    EXPECT_EQ(HeadlessGraphicsText(24, 41, 36), "144.00         146.00         148.00");
}

// The caption row names the model that computes the sweep, between the
// question and the program's name.
TEST_F(FrequencySweepTest, CaptionNamesTheModel) {
    const struct {
        EngineModel Model;
        const char* Tag;
    } cases[] = {{EngineModel::InducedEmf, "EMF"}, {EngineModel::MomentMethod, "MOM"}};
    for (const auto& c : cases) {
        State.Model = c.Model;
        // No answer follows the range, so the run stops at the question with the caption still on
        // screen.
        EXPECT_EQ(Sweep("144{ENTER}148{ENTER}"), -1) << c.Tag;
        EXPECT_EQ(HeadlessGraphicsText(25, 10, 58), std::string("PRINT OR CONTINUE (P/C) ?   ") +
                                                        c.Tag + "   KORVANE  VER 4.1 QZ5ORB ");
    }
}

TEST_F(FrequencySweepTest, LabelPictureFollowsTheTopOfTheRange) {
    struct Case {
        float To;
        const char* Picture;
    };
    const Case cases[] = {{2000, "####.#"}, {999.99f, "####.#"}, {999.98f, "###.##"},
                          {100, "###.##"},  {99.99f, "##.###"},  {10, "##.###"},
                          {7.2f, "#.####"}};
    // One picture serves all the labels of a sweep, so it is picked by the largest value, the top
    // of the range.
    for (const Case& c : cases) EXPECT_EQ(SweepLabelPicture(c.To), c.Picture) << c.To;
}

TEST_F(FrequencySweepTest, PointsOutsideAGraphAreSkipped) {
    struct Case {
        SweepGraph Graph;
        float Q;
        bool Drawn;
        int Cga, Ega;
    };
    // Unscaled rows are 88 - 4Q for gain, 88 - Q for resistance, 144 - 0.8Q for reactance and 184
    // - 2Q for front to back. A gain of 22.2 would give row -0.8, above the graph, and -0.2 would
    // fall below its base line at 88. The values of 1e30 do not fit an int row, so they must be
    // refused before conversion.
    const Case cases[] = {
        {GainGraph, 22.2f, false, 0, 0},        {GainGraph, 22, true, 0, 0},
        {GainGraph, 0, true, 88, 154},          {GainGraph, -0.2f, false, 0, 0},
        {ReactanceGraph, 55, true, 100, 175},   {ReactanceGraph, 56, false, 0, 0},
        {ReactanceGraph, -50, true, 184, 322},  {ReactanceGraph, -51, false, 0, 0},
        {FrontToBackGraph, 42, true, 100, 175}, {FrontToBackGraph, 42.5f, false, 0, 0},
        {ResistanceGraph, 88, true, 0, 0},      {ResistanceGraph, 89, false, 0, 0},
        {ResistanceGraph, 1e30f, false, 0, 0},  {GainGraph, -1e30f, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Graph << " " << c.Q);
        // No case expects -7, so a drawn point passes only if the function really sets the row.
        int row = -7;
        EXPECT_EQ(SweepPointRow(c.Graph, c.Q, 1.0, row), c.Drawn);
        if (c.Drawn) {
            EXPECT_EQ(row, c.Cga);
        }
        // The EGA scale: 200 rows times 1.75 make 350.
        EXPECT_EQ(SweepPointRow(c.Graph, c.Q, 1.75, row), c.Drawn);
        if (c.Drawn) {
            EXPECT_EQ(row, c.Ega);
        }
    }
}

TEST_F(FrequencySweepTest, AxesTicksAndFirstPointOnEga) {
    // The first point's results, worked out on their own.
    CalculateDesign();
    // Taken before the sweep is drawn, while the results still belong to 144 MHz, its first point.
    const int gainRow = RoundHalfEven((88 - 4 * State.Results.Gain) * 1.75);
    const int resistanceRow = RoundHalfEven((88 - State.Results.ZinReal) * 1.75);
    DrawFrequencySweep(144, 148);
    EXPECT_EQ(GraphicsHeight(), 350);
    const int axis = State.AxisColour;
    EXPECT_EQ(GraphicsPoint(16, 6), 0);
    EXPECT_EQ(GraphicsPoint(16, 7), axis);     // gain axis 4 * 1.75 ..
    EXPECT_EQ(GraphicsPoint(17, 154), axis);   // .. 88 * 1.75, and its base line
    EXPECT_EQ(GraphicsPoint(401, 252), axis);  // reactance zero line 144 * 1.75
    EXPECT_EQ(GraphicsPoint(11, 140), axis);   // gain tick at 2 dB: 80 * 1.75
    EXPECT_EQ(GraphicsPoint(331, 322), axis);  // reactance tick at -50 ohms
    EXPECT_EQ(GraphicsPoint(331, 182), axis);  // and at +50: 104 * 1.75
    EXPECT_EQ(GraphicsPoint(41, 149), axis);   // horizontal tick 85 * 1.75 rounds to 149
    EXPECT_EQ(GraphicsPoint(41, 158), axis);   // .. to 90 * 1.75 = 157.5, to 158
    EXPECT_EQ(GraphicsPoint(16, gainRow), State.PlotColour);
    EXPECT_EQ(GraphicsPoint(336, resistanceRow), State.PlotColour);
    // 50 points: x = 16 .. 261 in steps of 5, nothing at 266.
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(PlotPixelInColumn(16 + 5 * i, 0, 154)) << i;
    EXPECT_FALSE(PlotPixelInColumn(266, 0, 154));
    // Column 18 lies between the points at 16 and 21: points are separate dots, not joined by
    // lines.
    EXPECT_FALSE(PlotPixelInColumn(18, 0, 349));
}

TEST_F(FrequencySweepTest, CgaScreenHasNoScale) {
    State.EgaGraphics = False;
    DrawFrequencySweep(144, 148);
    EXPECT_EQ(GraphicsHeight(), 200);
    EXPECT_NE(GraphicsPoint(16, 4), 0);
    // Rows are unscaled here, so the gain axis starts at 4 instead of 7.
    EXPECT_EQ(GraphicsPoint(16, 3), 0);
    EXPECT_NE(GraphicsPoint(400, 144), 0);
    EXPECT_EQ(HeadlessGraphicsText(12, 1, 6), "144.00");
}

TEST_F(FrequencySweepTest, EndsWithPrintOrContinue) {
    // Filled in so that the empty match type checked after C proves it was cleared.
    State.MatchType = "GAMMA";
    // Neither x nor q is an answer; the question keeps waiting with the graph still shown.
    EXPECT_EQ(Sweep("144{ENTER}148{ENTER}xq"), -1);
    EXPECT_EQ(ScreenMode(), EgaMode);
    EXPECT_EQ(HeadlessGraphicsText(25, 10, 25), "PRINT OR CONTINUE (P/C) ?");
    EXPECT_EQ(HeadlessPrinterBytes(), "");

    EXPECT_EQ(Sweep("144{ENTER}148{ENTER}c"), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(State.Design.Frequency, 144);
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(State.Results.FrontToBack, 0);
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Results.ZinImag, 0);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_EQ(HeadlessPrinterBytes(), "");

    EXPECT_EQ(Sweep("144{ENTER}148{ENTER}P"), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_NE(HeadlessPrinterBytes().find("PRINTED "), std::string::npos);
}

TEST_F(FrequencySweepTest, OutsideTheModelDrawsNothing) {
    State.Design.ElementDiameter[2] = 0;
    // Returning 0 without a single key shows that the design is checked before the range is asked
    // for.
    EXPECT_EQ(Sweep(""), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 26), " ELEMENT 2 HAS NO DIAMETER");
    EXPECT_EQ(ScreenMode(), TextMode);
}

TEST_F(FrequencySweepTest, PointsOutsideTheModelAreSkipped) {
    // From 432.4 MHz (x = 181, 432.8 MHz) the reflector is longer than 1.5
    // wavelengths; the sweep goes on without those points.
    EXPECT_EQ(DrawFrequencySweep(380, 460), 50);  // 1.6 MHz steps pass 460 early
    // Column 176 is 431.2 MHz, the last point drawn. The count of 50 above therefore includes the
    // skipped points.
    for (int x = 16; x <= 266; x += 5) {
        const bool drawn = PlotPixelInColumn(x, 0, 349) || PlotPixelInColumn(x + 320, 0, 349);
        EXPECT_EQ(drawn, x < 181) << x;
    }
    EXPECT_EQ(State.Design.Frequency, 144);
}

TEST_F(FrequencySweepTest, NoDesignDoesNothing) {
    // Removes the reference design that SetUp put in.
    ResetState();
    SetDefaultOptions();
    EXPECT_EQ(Sweep(""), 0);
    // Row 9 would hold the title of the range dialog, so a blank row means it never opened.
    EXPECT_EQ(HeadlessRow(9), std::string(80, ' '));
}

TEST_F(FrequencySweepTest, CalculateMenuRunsTheSweep) {
    HeadlessKeys("S");
    // The menu starts the sweep, which then waits in its first field, hence -1.
    EXPECT_EQ(HeadlessRun([] { RunMenu(Menu::Calculate); }), -1);
    EXPECT_EQ(HeadlessRow(12).substr(24, 23), "FREQUENCY FROM (MHz) : ");
}

}  // namespace
