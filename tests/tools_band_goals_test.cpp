// Goals over a band: the band, requirement and variable-list parsers, the
// figures over the band and how scores compare.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "tests/reference_design.h"
#include "tools/band_goals.h"

namespace {

// A band is F1:F2:K with both ends included, so the step is (F2 - F1) / (K - 1): 14.0:14.35:3
// steps by 0.175. A single number stands for one frequency, the same as F:F:1, and blanks around
// the numbers are ignored.
TEST(BandGoals, GoodBandsGiveEvenlySpacedFrequencies) {
    struct Case {
        const char* Text;
        std::vector<double> Expected;
    } cases[] = {
        {"144:146:3", {144, 145, 146}},
        {"14.0:14.35:3", {14.0, 14.175, 14.35}},
        {" 50 : 52 : 5 ", {50, 50.5, 51, 51.5, 52}},
        {"145", {145}},
        {"432:432:1", {432}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        BandGoals goals;
        std::string reason;
        ASSERT_TRUE(ParseBand(c.Text, goals, reason)) << reason;
        // The count is asserted before the loop, because the loop runs to goals.Count and would
        // read past the end of Expected if the parser gave too many points.
        ASSERT_EQ(goals.Count, static_cast<int>(c.Expected.size()));
        for (int p = 0; p < goals.Count; ++p) EXPECT_NEAR(goals.Frequencies[p], c.Expected[p], 1e-9);
    }
}

// Each refusal must carry both its own reason and the band as typed. K and the ends have to agree:
// one point needs F1 = F2, and equal ends need K = 1, so 144:146:1 and 144:144:3 both fail. For
// 1399:1401:3 the upper end alone is outside the range, and that is enough. The text nan must be
// turned down as not a number, since it would slip through ordinary range comparisons.
TEST(BandGoals, BadBandsAreRefusedWithTheirReason) {
    struct Case {
        const char* Text;
        const char* Fragment;
    } cases[] = {
        {"146:144:3", "F2 must not be below F1"},
        {"144:146:0", "K must be a whole number"},
        {"144:146:102", "K must be a whole number"},
        {"144:146:2.5", "K must be a whole number"},
        {"144:abc:3", "F1 and F2 must be numbers"},
        {"144:146", "give F1:F2:K"},
        {"144:146:3:4", "give F1:F2:K"},
        {"", "give F1:F2:K"},
        {"0.5:2:3", "frequencies must lie from 1 to 1400 MHz"},
        {"1399:1401:3", "frequencies must lie from 1 to 1400 MHz"},
        {"144:146:1", "needs F1 = F2"},
        {"144:144:3", "K must be 1"},
        {"nan:146:3", "F1 and F2 must be numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        BandGoals goals;
        std::string reason;
        EXPECT_FALSE(ParseBand(c.Text, goals, reason));
        EXPECT_NE(reason.find(c.Fragment), std::string::npos) << reason;
        EXPECT_NE(reason.find(c.Text), std::string::npos) << "the message names the band: " << reason;
    }
}

// The direction of the comparison belongs to the figure: swr, sidelobes and x take an upper limit,
// gain and fb a lower one. AtMost records which it was.
TEST(BandGoals, RequirementsParseAndBadOnesSayWhy) {
    struct Good {
        const char* Text;
        BandFigure Figure;
        bool AtMost;
        double Limit;
    } goods[] = {
        {"swr<=1.5", BandFigure::Swr, true, 1.5},
        {" fb >= 20 ", BandFigure::FrontToBack, false, 20},
        {"sidelobes<=-15", BandFigure::SideLobes, true, -15},
        {"x<=5", BandFigure::Reactance, true, 5},
        {"gain>=12.5", BandFigure::Gain, false, 12.5},
    };
    for (const Good& g : goods) {
        SCOPED_TRACE(g.Text);
        BandRequire r;
        std::string reason;
        ASSERT_TRUE(ParseRequire(g.Text, r, reason)) << reason;
        EXPECT_EQ(r.Figure, g.Figure);
        EXPECT_EQ(r.AtMost, g.AtMost);
        // Exact comparison is fine here because limits such as 1.5, -15 and 12.5 have exact binary
        // values.
        EXPECT_EQ(r.Limit, g.Limit);
    }
    // Besides bad syntax, a limit that the figure could never reach or never exceed is refused. An
    // SWR is at least 1, so swr<=0.5 could not be met by any design. A missing value, as in fb>=,
    // gets the same message as a value that is not a number.
    struct Bad {
        const char* Text;
        const char* Fragment;
    } bads[] = {
        {"swr>=1.5", "swr takes <="},
        {"fb<=20", "fb takes >="},
        {"swr<=0.5", "never below 1"},
        {"x<=-1", "never below 0"},
        {"sidelobes<=3", "must not be above 0"},
        {"vswr<=2", "unknown figure \"vswr\""},
        {"fb=20", "give FIGURE<=VALUE"},
        {"fb>=abc", "must be a number"},
        {"fb>=", "must be a number"},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.Text);
        BandRequire r;
        std::string reason;
        EXPECT_FALSE(ParseRequire(b.Text, r, reason));
        EXPECT_NE(reason.find(b.Fragment), std::string::npos) << reason;
    }
    // ParseMaximise takes a bare figure name with no limit. SWR is accepted as a requirement above
    // but refused here as the figure to maximise.
    BandFigure figure;
    std::string reason;
    EXPECT_TRUE(ParseMaximise("fb", figure, reason));
    EXPECT_EQ(figure, BandFigure::FrontToBack);
    EXPECT_FALSE(ParseMaximise("swr", figure, reason));
    EXPECT_NE(reason.find("give gain or fb"), std::string::npos);
    double z0 = 0;
    EXPECT_TRUE(ParseZ0("75", z0, reason));
    EXPECT_EQ(z0, 75);
    // The impedance must be a positive number with an upper bound below 1001. Only the refusal is
    // checked for these, not its wording.
    for (const char* bad : {"0", "-50", "1001", "fifty"}) {
        EXPECT_FALSE(ParseZ0(bad, z0, reason)) << bad;
    }
}

// Writes the variables in the order they are stored, for example L2,L3,S4, so one string
// comparison catches a wrong order or a duplicate as well as a wrong member.
std::string Listed(const std::vector<BandVariable>& variables) {
    std::string out;
    for (const BandVariable& v : variables) {
        if (!out.empty()) out += ",";
        out += v.Letter + std::to_string(v.Element);
    }
    return out;
}

// With five elements, S1 is the reflector's place and is never varied, while S5 sets the boom
// length and is varied only when FreeBoom is true. Hence positions gives S2 to S4, or S2 to S5
// with a free boom. The result does not follow the typed order: L3,L3,l2 becomes L2,L3, sorted,
// without the duplicate and regardless of case.
TEST(BandGoals, VariableListsKeepTheReflectorAndByDefaultTheBoomLength) {
    struct Good {
        const char* Text;
        bool FreeBoom;
        const char* Expected;
    } goods[] = {
        {"lengths", false, "L1,L2,L3,L4,L5"},
        {"positions", false, "S2,S3,S4"},
        {"positions", true, "S2,S3,S4,S5"},
        {"lengths,positions", false, "L1,L2,L3,L4,L5,S2,S3,S4"},
        {"all", false, "L1,L2,L3,L4,L5,S2,S3,S4"},
        {"L2-L4,S3-S4", false, "L2,L3,L4,S3,S4"},
        {"S3-S5", true, "S3,S4,S5"},
        {"L3,L3,l2", false, "L2,L3"},
    };
    for (const Good& g : goods) {
        SCOPED_TRACE(g.Text);
        std::vector<BandVariable> variables;
        std::string reason;
        ASSERT_TRUE(ParseVary(g.Text, 5, g.FreeBoom, variables, reason)) << reason;
        EXPECT_EQ(Listed(variables), g.Expected);
    }
    // A range is refused as soon as it touches a fixed position, so S1-S3 fails for S1 although S2
    // and S3 could vary. S5 fails here because FreeBoom is passed as false below. The trailing
    // comma in "lengths," leaves an empty item, which is an error and not ignored.
    struct Bad {
        const char* Text;
        const char* Fragment;
    } bads[] = {
        {"S1", "reflector's position (S1) is fixed"},
        {"S1-S3", "reflector's position (S1) is fixed"},
        {"S5", "S5 is the boom length"},
        {"L0", "elements 1 to 5"},
        {"L6", "elements 1 to 5"},
        {"L4-L2", "runs backwards"},
        {"L2-S4", "mixes lengths and positions"},
        {"Q3", "is not lengths, positions"},
        {"L", "is not lengths, positions"},
        {"lengths,", "is not lengths, positions"},
        {"", "give lengths, positions"},
    };
    for (const Bad& b : bads) {
        SCOPED_TRACE(b.Text);
        std::vector<BandVariable> variables;
        std::string reason;
        EXPECT_FALSE(ParseVary(b.Text, 5, false, variables, reason));
        EXPECT_NE(reason.find(b.Fragment), std::string::npos) << reason;
    }
}

// The expected values follow from SWR = (1 + g) / (1 - g), with g = |Z - Z0| / |Z + Z0|. For 50 +
// j50 against 50 ohms, g = 50 / 111.8 = 0.4472 and the SWR is 2.618. Resistances of 100 and 25
// ohms both give 2, as a mismatch counts the same in either direction.
TEST(BandGoals, SwrOfImpedances) {
    struct Case {
        double R, X, Z0, Swr;
    } cases[] = {
        {50, 0, 50, 1}, {100, 0, 50, 2}, {25, 0, 50, 2}, {50, 50, 50, 2.618033988749895},
        {300, 0, 75, 4},
    };
    for (const Case& c : cases) EXPECT_NEAR(SwrOf(c.R, c.X, c.Z0), c.Swr, 1e-9) << c.R << " " << c.X;
    // With no positive resistance g reaches 1 or more, and the formula would divide by zero or
    // turn negative: -10 ohms gives g = 1.5 and an SWR of -5, which would satisfy any upper limit.
    // A huge value makes such a point the worst instead.
    EXPECT_GE(SwrOf(-10, 0, 50), 1e9);
    EXPECT_GE(SwrOf(0, 0, 50), 1e9);
}

// The band figures are those of an evaluation at each frequency, and the
// design's own frequency comes back.
TEST(BandGoals, BandFiguresAreTheEvaluationsAtEachFrequency) {
    ResetState();
    PutReferenceDesign();
    BandGoals goals;
    std::string reason;
    ASSERT_TRUE(ParseBand("143:145:3", goals, reason));
    BandRequire swr;
    ASSERT_TRUE(ParseRequire("swr<=1.2", swr, reason));
    goals.Requires.push_back(swr);
    BandFigures figures;
    ASSERT_TRUE(EvaluateBand(goals, true, figures));
    EXPECT_EQ(State.Design.Frequency, 144.0f);
    double smallestGain = 1e9, largestSwr = 0;
    for (int p = 0; p < 3; ++p) {
        // Repeats the band by hand through the global design. The frequency is narrowed to float
        // as the design stores it, and the figures are compared exactly, so EvaluateBand must feed
        // the model the very same value.
        State.Design.Frequency = static_cast<float>(goals.Frequencies[p]);
        CalculateDesign();
        EXPECT_EQ(figures.Points[p].Gain, State.Results.Gain);
        EXPECT_EQ(figures.Points[p].FrontToBack, State.Results.FrontToBack);
        EXPECT_EQ(figures.Points[p].ZinImag, State.Results.ZinImag);
        EXPECT_LT(figures.Points[p].SideLobe, 0);
        smallestGain = std::min(smallestGain, figures.Points[p].Gain);
        largestSwr = std::max(largestSwr, figures.Points[p].Swr);
    }
    // Which end is worst depends on the figure: the smallest gain, but the largest SWR.
    EXPECT_EQ(WorstOf(figures, BandFigure::Gain), smallestGain);
    EXPECT_EQ(WorstOf(figures, BandFigure::Swr), largestSwr);
    const BandScore score = ScoreBand(goals, figures);
    ASSERT_TRUE(score.Valid);
    // No figure to maximise was chosen, so the objective is the worst gain over the band, not the
    // average or the gain at the centre.
    EXPECT_EQ(score.Objective, smallestGain);
    // The reference design's SWR against 50 ohms is above 1.2 over the band.
    EXPECT_GT(largestSwr, 1.2);
    // A violation is the excess over the limit times the figure's weight. With a worst SWR of 1.5,
    // for example, it would be 0.3 times the SWR weight.
    EXPECT_NEAR(score.Violation, (largestSwr - 1.2) * ExcessWeight(BandFigure::Swr), 1e-12);

    // A band frequency where the model refuses the design scores as refused.
    ASSERT_TRUE(ParseBand("144:1400:2", goals, reason));
    // The loop above left the design at 145 MHz, so it is set back before checking that a failed
    // evaluation restores the frequency too.
    State.Design.Frequency = 144;
    // The two points are 144 and 1400 MHz. The parser accepts 1400 as its upper bound, but the
    // model refuses the design there, and one refused point spoils the whole band. The figures
    // object still comes from the good band, so its score must turn invalid.
    EXPECT_FALSE(EvaluateBand(goals, false, figures));
    EXPECT_FALSE(ScoreBand(goals, figures).Valid);
    EXPECT_EQ(State.Design.Frequency, 144.0f);
}

// The order is strict: a later criterion counts only when the earlier ones tie. A violation of 0
// with objective 10 beats 0.1 with objective 20. Equal scores are not better than each other, and
// an invalid score is never better, not even than another invalid one whose objective is lower.
TEST(BandGoals, ScoresCompareValidFirstThenViolationThenObjective) {
    auto score = [](bool valid, double violation, double objective) {
        BandScore s;
        s.Valid = valid;
        s.Violation = violation;
        s.Objective = objective;
        return s;
    };
    struct Case {
        BandScore A, B;
        bool Better;
    } cases[] = {
        {score(true, 5, 1), score(false, 0, 99), true},
        {score(false, 0, 99), score(true, 5, 1), false},
        {score(false, 0, 1), score(false, 0, 0), false},
        {score(true, 0, 10), score(true, 0.1, 20), true},
        {score(true, 0.1, 20), score(true, 0, 10), false},
        {score(true, 0, 12), score(true, 0, 11), true},
        {score(true, 0, 11), score(true, 0, 11), false},
        {score(true, 1, 12), score(true, 1, 11), true},
    };
    for (const Case& c : cases) EXPECT_EQ(BetterScore(c.A, c.B), c.Better);
}

}  // namespace
