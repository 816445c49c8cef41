// The polar and linear pattern plots on the graphics screen, driven by keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "engine/pattern.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "plots/polar_plot.h"
#include "plots/side_lobe_plot.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "ui/linear_plot.h"

namespace {

// Runs the polar and side-lobe plots without a real screen, keyboard or printer. A test puts a
// design into the global State, queues keys, starts the plot through HeadlessRun and then reads
// back pixels, text cells, beeps and printer bytes. HeadlessRun gives 0 when the plot returned and
// -1 when the keys ran out and it was still waiting, which leaves the finished picture on the
// screen for checking. State is shared by plots and checks, so loops reset it before each case.
class PatternPlotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        HeadlessSetClock("12-20-2026", "21:30:00");
    }
    void TearDown() override { HeadlessStop(); }
};

// The text placed on the graphics screen in a row, blanks where none stands.
std::string GraphicsRow(int row) {
    return HeadlessGraphicsText(row, 1, 80);
}

// Strips blanks from the right end only. Leading blanks stay, so a comparison still fixes the
// column where the text starts.
std::string Trimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

int Pixel(double x, double y) {
    return GraphicsPoint(RoundHalfEven(x), RoundHalfEven(y));
}

// Takes and returns nothing, so that it fits beside PutReferenceDesign in the table of function
// pointers further down.
void LongBeam() {
    PutTwentyFourElementDesign();
}

// The keys are queued once for both plots. Both must still be there after each run, which shows
// that neither plot got as far as asking a question.
TEST_F(PatternPlotTest, NoDesignShowsNothing) {
    HeadlessKeys("PC");
    for (void (*plot)() : {PolarPlot, SideLobePlot}) {
        EXPECT_EQ(HeadlessRun(plot), 0);
        EXPECT_EQ(ScreenMode(), TextMode);
        EXPECT_EQ(HeadlessKeysLeft(), 2);
        EXPECT_EQ(HeadlessBeepCount(), 0);
    }
}

// A single element is below the smallest design the model accepts. The sounds are cleared on each
// pass so that the two beeps belong to one plot, and the queued P must not reach the printer.
TEST_F(PatternPlotTest, DesignOutsideTheModelIsRefusedWithoutAPlot) {
    State.Design.Frequency = 144;
    State.Design.ElementCount = 1;
    State.Design.ElementLength[1] = 1;
    State.Design.ElementDiameter[1] = 0.006f;
    for (void (*plot)() : {PolarPlot, SideLobePlot}) {
        HeadlessClearSounds();
        HeadlessKeys("PC");
        EXPECT_EQ(HeadlessRun(plot), 0);
        EXPECT_EQ(ScreenMode(), TextMode);
        EXPECT_EQ(Trimmed(HeadlessRow(25)),
                  "     DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT");
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(HeadlessPrinterBytes(), "");
        // The refused design leaves no gain behind.
        EXPECT_EQ(State.Results.Gain, 0);
    }
}

struct ModeCase {
    bool Ega;
    double S;
    // On CGA both colours are 1, so only the EGA pass can tell a pattern point from an axis point.
    int Plot, Axis;  // colours as stored
};
const ModeCase Modes[] = {{true, 1.75, 14, 7}, {false, 1.0, 1, 1}};

TEST_F(PatternPlotTest, PolarPlotDrawsRingsSpokesPatternsAndTexts) {
    for (const ModeCase& m : Modes) {
        SCOPED_TRACE(m.Ega ? "EGA" : "CGA");
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        State.EgaGraphics = m.Ega ? True : False;
        EXPECT_EQ(HeadlessRun(PolarPlot), -1);  // waits at the question
        ASSERT_EQ(ScreenMode(), m.Ega ? EgaMode : CgaMode);
        const double s = m.S;
        EXPECT_NEAR(State.Results.FrontToBack, 23.5, 0.1);  // calculated by the plot

        EXPECT_EQ(Trimmed(GraphicsRow(2)), " KORVANE  version 4.1");
        EXPECT_EQ(Trimmed(GraphicsRow(3)),
                  "                  0 DEG                                   0 DEG");
        EXPECT_EQ(Trimmed(GraphicsRow(22)),
                  "                H PATTERN        10 dB PER DIV.         E PATTERN");
        PolarPattern pattern;
        // Computed again from the State the plot left, so the expected texts and points follow the
        // same results.
        ComputePolarPattern(pattern);
        // The angles are in radians and are shown in degrees. The blanks at the end fill the text
        // to 50 characters, which puts the question at column 51.
        const std::string widths = FormatPicture(
            "3DB BEAMWIDTHS (DEG) E= ###.#  H= ###.#  EMF      ",
            {pattern.BeamwidthE * 180 / 3.141592654, pattern.BeamwidthH * 180 / 3.141592654});
        EXPECT_EQ(Trimmed(GraphicsRow(24)), widths + "PRINT OR CONTINUE (P/C) ?");
        EXPECT_GT(pattern.BeamwidthE, 0.5f);
        EXPECT_GT(pattern.BeamwidthH, pattern.BeamwidthE);

        // Spoke ends in the axis colour, both diagrams.
        for (double shift : {0.0, 320.0}) {
            // The left centre is (160, 100) and the second diagram lies 320 further right. A spoke
            // 30 degrees below the horizontal ends at 160 - 160 * cos 30 = 21.4 and 100 + 66.7 *
            // 0.5 = 133.4, hence (21, 133); the one at 60 degrees ends at (240, 158).
            EXPECT_EQ(Pixel(0 + shift, 100 * s), m.Axis);
            EXPECT_EQ(Pixel(21 + shift, 133 * s), m.Axis);
            EXPECT_EQ(Pixel(240 + shift, 158 * s), m.Axis);
            EXPECT_EQ(Pixel(299 + shift, 133 * s), m.Axis);
        }
        // The forward point on the outer ring, 66.7 s above each centre.
        EXPECT_NEAR(4 * PolarRadius(60), 162.8, 0.05);
        // PolarRadius(60) is about 40.7. One unit of radius is 4 pixels across but 1.64 layout
        // lines down, which gives 162.8 and 66.7.
        EXPECT_NEAR(1.64 * PolarRadius(60), 66.7, 0.05);
        EXPECT_EQ(Pixel(160, 100 * s - 66.7 * s), m.Plot);
        EXPECT_EQ(Pixel(480, 100 * s - 66.7 * s), m.Plot);
        // The backward point at the level 60 - F/B.
        const float back = pattern.Angle[pattern.Points - 1];
        // The forward level stands at 60 on the radius scale, so a front to back of 23.5 dB puts
        // the backward point at 36.5.
        const double r = PolarRadius(60 - State.Results.FrontToBack);
        EXPECT_EQ(Pixel(160 + 4 * r * std::sin(back), 100 * s - 1.64 * s * r * std::cos(back)),
                  m.Plot);
        // Nothing outside the two outer rings but texts.
        EXPECT_EQ(Pixel(320, 20 * s), 0);
    }
}

TEST_F(PatternPlotTest, PolarPlotDrawsLevelsAboveTheForwardOneOutsideTheOuterRing) {
    // The reference design with reflector and director swapped: the beam
    // points back.
    PutReferenceDesign();
    State.EgaGraphics = True;
    State.Design.ElementLength[1] = 0.92f;
    State.Design.ElementLength[3] = 1.04f;
    EXPECT_EQ(HeadlessRun(PolarPlot), -1);
    ASSERT_EQ(ScreenMode(), EgaMode);
    const double s = 1.75;
    PolarPattern pattern;
    ComputePolarPattern(pattern);
    FieldTerms terms;
    // The terms have to be prepared from State before ReferenceLevel and ArrayField can use them.
    PrepareFieldTerms(terms);
    const double reference = ReferenceLevel(terms);
    int above = 0;
    for (int p = 0; p < pattern.Points; ++p) {
        const float theta = pattern.Angle[p];
        double re = 0, im = 0;
        ArrayField(terms, false, std::cos(static_cast<double>(theta)),
                   std::sin(static_cast<double>(theta)), re, im);
        // Field power in dB above the forward level: 0 falls on the outer ring, and a positive
        // value lies outside it.
        const double relative = 10 * std::log10(re * re + im * im) - reference;
        // Points within half a dB of the ring are left out, because they could not be told from
        // the ring itself.
        if (relative <= 0.5) continue;
        // Beyond the outer ring by the radius law, as far as the screen goes.
        const double r = PolarRadius(60 + relative);
        const double x = 160 + 4 * r * std::sin(theta),
                     y = 100 * s - 1.64 * s * r * std::cos(theta);
        if (x > 639 || y > 349) continue;
        ++above;
        EXPECT_EQ(Pixel(x, y), State.PlotColour) << theta;
    }
    // Without this the test would pass even if every point had been skipped.
    EXPECT_GT(above, 5);
}

TEST_F(PatternPlotTest, BeamwidthIsTwiceTheFirstAngleThreeDbDown) {
    // One element with a current of its own: its E-plane pattern narrows as
    // it gets longer. Find the length whose first 3 dB point is the 41st
    // angle, 30 degrees.
    ResetState();
    // The current and wave number are set by hand, with no calculation of the design. With a wave
    // number of 1, kh is simply half the length.
    State.Design.ElementCount = 1;
    State.WaveNumber = 1;
    State.CurrentReal[1] = 1;
    float angles[ScanPoints + 1];
    ScanAngles(angles);
    // Index 40 is the 41st angle, because the array starts at 0.
    ASSERT_NEAR(angles[40], 3.14159265 / 6, 1e-6);
    // Writes the length into State and returns the index of the first level at least 3 dB down, or
    // the number of points if there is none.
    auto firstDown = [](double length) {
        State.Design.ElementLength[1] = static_cast<float>(length);
        double levels[ScanPoints + 1];
        const int n = PatternPass(Plane::E, levels);
        for (int p = 0; p < n; ++p)
            if (levels[p] >= 3) return p;
        return n;
    };
    double shortL = 3.2, longL = 6.2;  // kh from 1.6 to 3.1
    // The bisection needs this bracket: the short length reaches 3 dB after index 40, the long one
    // at or before it.
    ASSERT_GT(firstDown(shortL), 40);
    ASSERT_LE(firstDown(longL), 40);
    // Each step halves the interval and keeps the bracket. Sixty steps shrink it far below the
    // resolution of the float that holds the length.
    for (int i = 0; i < 60; ++i) {
        const double mid = (shortL + longL) / 2;
        (firstDown(mid) > 40 ? shortL : longL) = mid;
    }
    // This call also puts longL back into State, since the last length tried may have been the
    // short one. ComputePolarPattern below reads it from there.
    ASSERT_EQ(firstDown(longL), 40);
    PolarPattern pattern;
    ComputePolarPattern(pattern);
    // The first point 3 dB down is at 30 degrees, and the beamwidth counts both sides: 60.0.
    EXPECT_EQ(FormatPicture("E= ###.#", {pattern.BeamwidthE * 180 / 3.141592654}), "E=  60.0");
    // The H plane of one element is round: never 3 dB down.
    EXPECT_EQ(pattern.BeamwidthH, 0);
    EXPECT_EQ(FormatPicture("H= ###.#", {pattern.BeamwidthH * 180 / 3.141592654}), "H=   0.0");
}

TEST_F(PatternPlotTest, PolarPlotPrintsOnPAndReturnsOnC) {
    struct Case {
        const char* Keys;
        bool Printed;
    };
    // Either case of the letter works, and the x before P is passed over.
    for (const Case& c :
         {Case{"xP", true}, Case{"p", true}, Case{"C", false}, Case{"{ESC}c", false}}) {
        SCOPED_TRACE(c.Keys);
        // Every case gets a fresh headless session, so printer bytes from an earlier case cannot
        // be found by the search below. The error handler is installed again with it.
        HeadlessStop();
        HeadlessStart();
        InstallErrorHandler(HandleError);
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        HeadlessKeys(c.Keys);
        EXPECT_EQ(HeadlessRun(PolarPlot), 0);
        EXPECT_EQ(ScreenMode(), TextMode);
        EXPECT_EQ(HeadlessPrinterBytes().find("PRINTED ") != std::string::npos, c.Printed);
    }
}

// The frame runs from x = 50 to 590 for 180 degrees and from y = 4 to 184 for 60 dB, so it has 3
// pixels to a degree and 3 layout lines to a dB.
TEST_F(PatternPlotTest, LinearPlotFrameAndTexts) {
    for (const ModeCase& m : Modes) {
        SCOPED_TRACE(m.Ega ? "EGA" : "CGA");
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        State.EgaGraphics = m.Ega ? True : False;
        HeadlessKeys("e");
        EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
        ASSERT_EQ(ScreenMode(), m.Ega ? EgaMode : CgaMode);
        const double s = m.S;
        EXPECT_EQ(Pixel(50, 100 * s), m.Axis);   // left axis
        EXPECT_EQ(Pixel(300, 184 * s), m.Axis);  // bottom axis
        EXPECT_EQ(Pixel(590, 100 * s), m.Axis);  // right axis
        EXPECT_EQ(Pixel(300, 4 * s), 0);         // no top line
        for (int j = 0; j <= 6; ++j) {
            // One tick every 10 dB, which is 30 layout lines. Ticks reach 5 pixels out from the
            // axis, so x = 44 is already empty.
            const double y = (4 + 30 * j) * s;
            EXPECT_EQ(Pixel(45, y), m.Axis) << j;
            // The lowest right tick lies under the cell of "180" (row 24).
            if (j < 6) {
                EXPECT_EQ(Pixel(595, y), m.Axis) << j;
            }
            EXPECT_EQ(Pixel(44, y), 0) << j;
        }
        for (int j = 0; j <= 18; ++j) {
            EXPECT_EQ(Pixel(50 + 30 * j, 182 * s), m.Axis) << j;
            // The ticks, 10 degrees apart, end below this line. Only the two side axes, at j = 0
            // and 18, cross it.
            EXPECT_EQ(Pixel(50 + 30 * j, 180 * s), j == 0 || j == 18 ? m.Axis : 0) << j;
        }
        EXPECT_EQ(Pixel(65, 182 * s), 0);
        const std::string first = GraphicsRow(1);
        EXPECT_EQ(first.substr(2, 3), "  0");
        EXPECT_EQ(first.substr(27, 24), "KORVANE  VER 4.1 QZ5ORB ");
        EXPECT_EQ(first.substr(75, 3), "  0");
        // The title keeps the letter as it was typed, here a small e.
        EXPECT_EQ(GraphicsRow(4).substr(31, 15), "e FIELD PATTERN");
        EXPECT_EQ(GraphicsRow(12).substr(2, 3), "-30");
        EXPECT_EQ(GraphicsRow(12).substr(75, 3), "-30");
        EXPECT_EQ(GraphicsRow(23).substr(2, 3), "-60");
        EXPECT_EQ(GraphicsRow(23).substr(75, 3), "-60");
        const std::string ticks = GraphicsRow(24);
        EXPECT_EQ(ticks.substr(6, 1), "0");
        // The label is centred under its tick: 90 degrees is x = 50 + 270 = 320, the middle of the
        // two 8-pixel cells from 312 to 327.
        EXPECT_EQ(ticks.substr(39, 2), "90");
        EXPECT_EQ(ticks.substr(72, 3), "180");
        // The forward point of the pattern at 0 dB, on the frame's corner.
        EXPECT_EQ(Pixel(50, 4 * s), m.Plot);
    }
}

TEST_F(PatternPlotTest, LinearPlotSummaryOfTheSideLobes) {
    struct Case {
        const char* Name;
        void (*Design)();
        // Enter alone accepts the plane offered, which is H.
        const char* Keys;
        const char* Plane;
    };
    const Case cases[] = {
        {"long beam E", LongBeam, "E", "E"},
        {"long beam H", LongBeam, "{ENTER}", "H"},
        {"back lobe only", PutReferenceDesign, "e", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetState();
        SetDefaultOptions();
        c.Design();
        State.EgaGraphics = True;
        HeadlessKeys(c.Keys);
        EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
        ASSERT_EQ(ScreenMode(), EgaMode);
        float worst = 0;
        PlaneChoice plane;
        ASSERT_TRUE(ReadPlaneLetter(c.Plane, plane));
        // Scans the same State again without a screen, to get the numbers the summary line should
        // show.
        const SideLobeCount count = SideLobeScan(plane.Which, worst);
        // The average below divides by this count.
        ASSERT_GT(count.Count, 0);
        EXPECT_EQ(Trimmed(GraphicsRow(25)),
                  FormatPicture(" ### SIDE LOBES, AVG. ###.#  MAX. ###.#  dB DOWN EMF ",
                                {static_cast<int>(count.Count), count.Sum / count.Count, worst}) +
                      "PRINT OR CONTINUE (P/C) ?");
    }
}

TEST_F(PatternPlotTest, LinearPlotWithoutSideLobesReportsFrontToBack) {
    PutReferenceDesign();
    HeadlessKeys("{ENTER}");
    EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
    // The default options select CGA; the tests that need EGA set it themselves.
    ASSERT_EQ(ScreenMode(), CgaMode);
    EXPECT_EQ(Trimmed(GraphicsRow(25)),
              FormatPicture("THERE ARE NO SIDE LOBES FRONT TO BACK IS ###.# dB EMF ",
                            {State.Results.FrontToBack}) +
                  "PRINT OR CONTINUE (P/C) ?");
    // The check above formats whatever State holds. This one fixes the value and the field width
    // as well.
    EXPECT_EQ(GraphicsRow(25).substr(0, 50), "THERE ARE NO SIDE LOBES FRONT TO BACK IS  23.5 dB ");
    EXPECT_EQ(GraphicsRow(4).substr(31, 15), "H FIELD PATTERN");
}

// The result line of each plot names the model that computed it, in the
// line's blanks: the polar plot's question stays at column 51, the side-lobe
// summary keeps its width.
TEST_F(PatternPlotTest, ResultLinesNameTheModel) {
    struct TagCase {
        EngineModel Model;
        const char* Tag;
    };
    const TagCase tags[] = {{EngineModel::InducedEmf, "EMF"}, {EngineModel::MomentMethod, "MOM"}};
    for (const TagCase& t : tags) {
        SCOPED_TRACE(t.Tag);
        const std::string tag = t.Tag;
        const std::string question = "PRINT OR CONTINUE (P/C) ?";

        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        // Set after the resets and the design, so that none of them can replace it.
        State.Model = t.Model;
        EXPECT_EQ(HeadlessRun(PolarPlot), -1);
        // The H beamwidth ends at index 38; two blanks, the tag and six blanks then fill the line
        // up to the question at index 50.
        EXPECT_EQ(GraphicsRow(24).substr(39, 11), "  " + tag + "      ");
        EXPECT_EQ(GraphicsRow(24).substr(50, question.size()), question);

        // Lobes found (the long beam's E plane) and none (the reference design's H plane).
        ResetState();
        SetDefaultOptions();
        LongBeam();
        State.Model = t.Model;
        HeadlessKeys("E");
        EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
        EXPECT_EQ(GraphicsRow(25).substr(41, 12), "dB DOWN " + tag + " ");
        EXPECT_EQ(GraphicsRow(25).substr(53, question.size()), question);

        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        State.Model = t.Model;
        HeadlessKeys("{ENTER}");
        EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
        // Under the moment method the reference design's H plane shows its
        // back lobe as a side lobe; either line ends with the tag before the question.
        const std::string row = GraphicsRow(25);
        // True only if the row begins with this text. That line is one character longer than the
        // summary, so its question starts at index 54 instead of 53.
        if (row.rfind("THERE ARE NO SIDE LOBES", 0) == 0) {
            EXPECT_EQ(row.substr(47, 7), "dB " + tag + " ");
            EXPECT_EQ(row.substr(54, question.size()), question);
        } else {
            EXPECT_EQ(row.substr(41, 12), "dB DOWN " + tag + " ");
            EXPECT_EQ(row.substr(53, question.size()), question);
        }
    }
}

TEST_F(PatternPlotTest, LinearPlotDialog) {
    PutReferenceDesign();
    // x is refused and H offered again; Esc ends with the window left on the screen.
    HeadlessKeys("x");
    EXPECT_EQ(HeadlessRun(SideLobePlot), -1);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_NE(HeadlessRow(14).find("PLOT TYPE (E OR H)  : H"), std::string::npos)
        << HeadlessRow(14);
    EXPECT_NE(HeadlessRow(9).find("SIDE LOBE PLOT"), std::string::npos) << HeadlessRow(9);
    // The design has been calculated although no plane has been accepted yet.
    EXPECT_NEAR(State.Results.FrontToBack, 23.5, 0.1);

    HeadlessKeys("{ESC}");
    ResetState();
    SetDefaultOptions();
    PutReferenceDesign();
    EXPECT_EQ(HeadlessRun(SideLobePlot), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_NE(HeadlessRow(9).find("SIDE LOBE PLOT"), std::string::npos) << HeadlessRow(9);
}

TEST_F(PatternPlotTest, LinearPlotPrintsOnPAndReturnsOnC) {
    for (const char* keys : {"{ENTER}p", "{ENTER}c"}) {
        SCOPED_TRACE(keys);
        HeadlessStop();
        HeadlessStart();
        InstallErrorHandler(HandleError);
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        HeadlessKeys(keys);
        EXPECT_EQ(HeadlessRun(SideLobePlot), 0);
        EXPECT_EQ(ScreenMode(), TextMode);
        // "{ENTER}" takes up seven characters, so index 7 is the letter that answers the question.
        EXPECT_EQ(!HeadlessPrinterBytes().empty(), keys[7] == 'p');
    }
}

}  // namespace

namespace {

TEST_F(PatternPlotTest, ShownScanDrawsTheLinearPlotAndLeavesAClearedTextScreen) {
    PutTwentyFourElementDesign();
    State.EgaGraphics = True;
    // The scan is called directly here and not through SideLobePlot, so the design has to be
    // calculated first.
    CalculateDesign();
    float expected = 0;
    const SideLobeCount count = SideLobeScan(Plane::E, expected);
    ASSERT_GT(count.Count, 0);
    // A value the scan could not return as its worst lobe here, so a result that was never written
    // would show.
    float worst = -1;
    bool drawn = false;
    HeadlessRun([&] {
        DrawLinearPlotFrame({Plane::E, 'e'});
        // Has to be read between the two calls, because the scan leaves the graphics screen.
        // Column 32 is where the title starts, and x = 50 is the left axis.
        drawn = GraphicsTextChar(4, 32) == 'e' && GraphicsPoint(50, 100) == State.AxisColour;
        ShowSideLobeScan({Plane::E, 'e'}, worst);
    });
    EXPECT_TRUE(drawn);
    EXPECT_FLOAT_EQ(worst, expected);
    // No key was queued, so being back in text mode shows that the scan does not stop to ask a
    // question.
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(HeadlessRow(row), std::string(80, ' ')) << row;
        // The attribute holds the background colour above the low four bits and the foreground in
        // them. One column per row is sampled.
        EXPECT_EQ(ScreenAttr(row, 40), State.MainBack * 16 + State.MainFore) << row;
    }
}

}  // namespace
