// The side-lobe count of a scan and the scan of a plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/pattern.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tests/support/headless.h"
#include "platform/number_form.h"
#include "tests/reference_design.h"

namespace {

struct CountCase {
    const char* Name;
    std::vector<float> Attenuations;
    int Count;
    float Sum;
    // Stays at 100 when no lobe was counted, which is why the cases without lobes expect 100 and a
    // sum of 0.
    float Least;
};

TEST(SideLobeCount, TurnsFlatStepsAndTheBackLobe) {
    // A fall in attenuation opens a lobe and a strict turn upwards closes it. For 0, 30, 20, 40,
    // 15, 50 the turns are at 20 and 15, giving 2 lobes, a sum of 35 and a least of 15. A lobe
    // still open at the end takes the last value: 0, 30, 20, 20, 25 counts 25, since the flat step
    // hides the turn at 20.
    const std::vector<CountCase> cases = {
        {"rising all the way", {0, 5, 10, 20, 40}, 0, 0, 100},
        {"one lobe 25 dB down", {0, 10, 30, 25, 28, 35}, 1, 25, 25},
        {"two lobes", {0, 30, 20, 40, 15, 50}, 2, 35, 15},
        {"falling into the back", {0, 30, 50, 40, 35}, 1, 35, 35},
        {"flat step ends the fall, the end counts", {0, 30, 20, 20, 25}, 1, 25, 25},
        {"flat step then a strict turn", {0, 30, 20, 20, 18, 22}, 1, 18, 18},
        {"level forward lobe at 0 dB all the way", {0, 0, 0, 0}, 0, 0, 100},
        {"main lobe backwards counted at 0 dB", {0, 20, 0, 0}, 1, 0, 0},
        {"null and back lobe", {0, 60, 60, 30, 31}, 1, 30, 30},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SideLobeCount count;
        for (float a : c.Attenuations) CountSideLobePoint(count, a);
        // Has to follow the last point, as only then is it known whether a lobe is still open at
        // the back.
        FinishSideLobeCount(count, c.Attenuations.back());
        EXPECT_EQ(count.Count, c.Count);
        EXPECT_FLOAT_EQ(count.Sum, c.Sum);
        EXPECT_FLOAT_EQ(count.Least, c.Least);
    }
}

TEST(SideLobeCount, APointReportsTheLobeItEnds) {
    SideLobeCount count;
    std::vector<bool> ended;
    // A minimum is recognised one point late: the lobe at 25 is reported when 28 arrives, and the
    // one at 27 when 29 does.
    for (float a : {0.f, 30.f, 25.f, 28.f, 27.f, 29.f})
        ended.push_back(CountSideLobePoint(count, a));
    EXPECT_EQ(ended, (std::vector<bool>{false, false, false, true, false, true}));
}

// Loads the design without evaluating it, so a caller that needs currents runs CalculateDesign
// next.
void LongBeam() {
    ResetState();
    PutTwentyFourElementDesign();
}

// The strongest lobe found without the scan's bookkeeping: the least of the
// strict minima of attenuation, and the last point when it is still falling.
float StrongestLobe(const std::vector<double>& a, int& lobes) {
    float least = 100;
    lobes = 0;
    const int n = static_cast<int>(a.size());
    for (int p = 1; p + 1 < n; ++p) {
        if (a[p] < a[p - 1] && a[p] < a[p + 1]) {
            ++lobes;
            least = std::min(least, static_cast<float>(a[p]));
        }
    }
    // The loop stops before the last point, which has no right-hand neighbour; a fall that reaches
    // it is a lobe at the back.
    if (a[n - 1] < a[n - 2]) {
        ++lobes;
        least = std::min(least, static_cast<float>(a[n - 1]));
    }
    return least;
}

class SideLobeScanTest : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }
};

TEST_F(SideLobeScanTest, WorstIsTheStrongestLobeOfEachPlane) {
    LongBeam();
    CalculateDesign();
    for (const Plane plane : {Plane::E, Plane::H}) {
        SCOPED_TRACE(plane == Plane::E ? "E" : "H");
        std::vector<double> levels(ScanPoints + 1);
        // The buffer has one entry more than the pass fills; shrinking it to the returned count
        // keeps that spare zero from being taken for a lobe.
        levels.resize(PatternPass(plane, levels.data()));
        ASSERT_EQ(levels.size(), 241u);
        int lobes = 0;
        const float expected = StrongestLobe(levels, lobes);
        // With no lobe the scan reports the front-to-back ratio instead, and the comparison below
        // would not test the lobes.
        ASSERT_GT(lobes, 0);
        float worst = -1;
        const SideLobeCount count = SideLobeScan(plane, worst);
        EXPECT_EQ(count.Count, lobes);
        EXPECT_FLOAT_EQ(worst, expected);
        EXPECT_GT(worst, 0);
        EXPECT_LT(worst, 60);
    }
}

TEST_F(SideLobeScanTest, WithoutSideLobesWorstIsTheFrontToBackRatio) {
    // Two elements a quarter wave apart, the rear one lagging: a cardioid
    // whose attenuation rises all the way to the back.
    ResetState();
    PutReferenceDesign();
    CalculateDesign();
    // Cuts the evaluated design down to two elements. The evaluation had to come first because it
    // sets the wave number used for the spacing below, and it would overwrite the currents set
    // here.
    State.Design.ElementCount = 2;
    State.CurrentReal[1] = 0;
    State.CurrentImag[1] = -1;
    State.CurrentReal[2] = 1;
    State.CurrentImag[2] = 0;
    State.Design.ElementSpacing[2] = static_cast<float>(3.14159265 / 2 / State.WaveNumber);
    // Equal lengths give both elements the same pattern, so their fields can cancel fully at the
    // back.
    State.Design.ElementLength[1] = State.Design.ElementLength[2];
    // A planted figure, unrelated to these currents: finding it in worst shows that it was taken
    // from State.Results and not worked out from the scan.
    State.Results.FrontToBack = 42.5f;
    float worst = 0;
    const SideLobeCount count = SideLobeScan(Plane::H, worst);
    EXPECT_EQ(count.Count, 0);
    EXPECT_FLOAT_EQ(worst, 42.5f);
}

TEST_F(SideLobeScanTest, HPlaneLastPointIsTheFrontToBackRatio) {
    ResetState();
    PutReferenceDesign();
    CalculateDesign();
    std::vector<double> levels(ScanPoints + 1);
    const int n = PatternPass(Plane::H, levels.data());
    EXPECT_NEAR(levels[0], 0, 1e-6);
    // The scan limits its levels to 0 to 60 dB, so the ratio is limited likewise before the
    // comparison.
    EXPECT_NEAR(levels[n - 1], std::clamp(State.Results.FrontToBack, 0.f, 60.f), 0.01);
}

// The reference design turned round (its positions mirrored, its currents
// kept): the main lobe points backwards and the forward direction lies in a
// dip, so the levels just off it are above the forward level.
void ReversedBeam() {
    ResetState();
    PutReferenceDesign();
    CalculateDesign();
    // Saved first because the loop overwrites entry 3. Positions 0, 0.4 and 0.7 would become 0.7,
    // 0.3 and 0. No evaluation may follow, since it would replace the currents that are to be
    // kept.
    const float back = State.Design.ElementSpacing[3];
    for (int i = 1; i <= 3; ++i) State.Design.ElementSpacing[i] = back - State.Design.ElementSpacing[i];
}

TEST_F(SideLobeScanTest, ForwardDirectionIsExactlyTheReference) {
    for (void (*design)() : {ReversedBeam, LongBeam}) {
        design();
        // ReversedBeam has evaluated already, and a second evaluation would undo its pairing of
        // old currents with mirrored positions.
        if (design == LongBeam) CalculateDesign();
        const double reference = ReferenceLevel();
        for (const Plane plane : {Plane::E, Plane::H}) {
            SCOPED_TRACE(plane == Plane::E ? "E" : "H");
            // Exact equality is meant: even a tiny positive value at the front, followed by levels
            // held at 0, would look like a fall and open a false lobe.
            EXPECT_EQ(PatternLevel(plane, 0, reference), 0.0);
            std::vector<double> levels(ScanPoints + 1);
            PatternPass(plane, levels.data());
            EXPECT_EQ(levels[0], 0.0);
            std::vector<double> eLevels(ScanPoints + 1), hLevels(ScanPoints + 1);
            PatternPasses(eLevels.data(), hLevels.data());
            EXPECT_EQ(eLevels[0], 0.0);
            EXPECT_EQ(hLevels[0], 0.0);
        }
    }
}

TEST_F(SideLobeScanTest, BackwardMainLobeOpensNoLobeAtTheFront) {
    ReversedBeam();
    State.Results.FrontToBack = -12.5f;
    std::vector<double> levels(ScanPoints + 1);
    const int n = PatternPass(Plane::H, levels.data());
    // Above the forward level from just off it to the back: 0 dB throughout,
    // so no fall and no lobe.
    for (int p = 1; p < n; ++p) ASSERT_EQ(levels[p], 0.0) << p;
    float worst = 0;
    const SideLobeCount count = SideLobeScan(Plane::H, worst);
    EXPECT_EQ(count.Count, 0);
    // Unlike the levels, the ratio handed back when there are no lobes is not held at 0, so its
    // negative sign survives.
    EXPECT_FLOAT_EQ(worst, -12.5f);
}

TEST_F(SideLobeScanTest, KeepsEveryPointItScannedAndDrawsNothing) {
    LongBeam();
    // A colour other than 0, so that a stray plot would show up in the pixel count below.
    State.PlotColour = 14;
    CalculateDesign();
    SetColours(15, 1);
    SetScreenMode(EgaMode);
    for (const Plane plane : {Plane::E, Plane::H}) {
        SCOPED_TRACE(plane == Plane::E ? "E" : "H");
        std::vector<double> levels(ScanPoints + 1);
        std::vector<float> angles(ScanPoints + 1);
        const int n = PatternPass(plane, levels.data());
        ScanAngles(angles.data());
        SideLobeScanPoints points;
        float worst = 0;
        const SideLobeCount count = SideLobeScan(plane, worst, &points);
        ASSERT_EQ(points.Count, n);
        // A second counter is fed the recorded points. LobesSoFar must equal its count after each
        // one, which leaves out a lobe still open at the last point; the finishing call adds that
        // one.
        SideLobeCount replay;
        for (int p = 0; p < n; ++p) {
            EXPECT_EQ(points.Angle[p], angles[p]) << p;
            EXPECT_EQ(points.Attenuation[p], static_cast<float>(levels[p])) << p;
            CountSideLobePoint(replay, points.Attenuation[p]);
            EXPECT_EQ(points.LobesSoFar[p], replay.Count) << p;
        }
        FinishSideLobeCount(replay, points.Attenuation[n - 1]);
        EXPECT_EQ(count.Count, replay.Count);
        EXPECT_GT(count.Count, 0);
        int lit = 0;
        for (int y = 0; y < GraphicsHeight(); ++y) {
            // Adds 1 for each pixel whose colour is not 0.
            for (int x = 0; x < 640; ++x) lit += GraphicsPoint(x, y) != 0;
        }
        EXPECT_EQ(lit, 0);
        EXPECT_EQ(GraphicsTextChar(25, 1), 0);
    }
}

}  // namespace
