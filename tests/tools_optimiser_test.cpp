// The optimisers driven through the headless machine: the field selection,
// the line search with its cancel check and bounds, and the gain,
// front-to-back and resonance commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <ostream>
#include <random>
#include <string>

#include "app/error_handler.h"
#include "app/menus.h"
#include "core/design_file.h"
#include "core/design_limits.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "tests/support/headless.h"
#include "tests/reference_design.h"
#include "tools/optimiser.h"

namespace {

// n elements at 144 MHz, 0.3 m apart, lengths falling by a centimetre per
// element, diameters 6 mm.
void MakeDesign(int n) {
    State.Design.Frequency = 144;
    State.Design.ElementCount = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        State.Design.ElementLength[i] = 1.04f - 0.01f * i;
        State.Design.ElementSpacing[i] = 0.3f * (i - 1);
        State.Design.ElementDiameter[i] = 0.006f;
    }
}

// Where the highlight of a field waits: the entry's row and column.
struct Cell {
    int Row;
    int Column;
};
const Cell FrequencyCell{5, 13};
// field 0 spacing, 1 length, 2 diameter.
Cell ElementCell(int element, int field) {
    const int columns[] = {8, 20, 30};
    if (element > 12) return {element - 4, columns[field] + 40};
    return {element + 8, columns[field]};
}

// Keys that pick the length of element 3 from the frequency field.
const std::string ToLength3 = "{DOWN}{DOWN}{DOWN}{RIGHT}";
const std::string CancelMessage = "CALCULATING - HIT ESC AND WAIT TO CANCEL";

class OptimiserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
    }
    void TearDown() override { HeadlessStop(); }

    int Run(const std::string& keys, void (*command)()) {
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun(command);
    }
    static std::string Status() { return HeadlessRow(25); }
};

// The results a full analysis gives for the design as it stands now.
struct Results {
    float Gain, FrontToBack, ZinReal, ZinImag;
};
Results FreshResults() {
    const DesignState kept = State;
    CalculateDesign();
    const Results r{State.Results.Gain, State.Results.FrontToBack, State.Results.ZinReal, State.Results.ZinImag};
    State = kept;
    return r;
}
void ExpectResultsOfDesign(const char* context) {
    const Results r = FreshResults();
    EXPECT_NEAR(State.Results.Gain, r.Gain, 1e-3) << context;
    EXPECT_NEAR(State.Results.FrontToBack, r.FrontToBack, 1e-2) << context;
    EXPECT_NEAR(State.Results.ZinReal, r.ZinReal, 1e-2) << context;
    EXPECT_NEAR(State.Results.ZinImag, r.ZinImag, 1e-2) << context;
}

struct MoveCase {
    const char* Name;
    int Elements;
    const char* Keys;
    Cell Expected;
};
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.Name;
}

const MoveCase MoveCases[] = {
    {"FiveUpFromFrequency", 5, "{UP}", ElementCell(5, 0)},
    {"FiveLeftFromFrequency", 5, "{LEFT}", ElementCell(5, 2)},
    {"FifteenLeftFromFrequency", 15, "{LEFT}", ElementCell(15, 2)},
    {"FifteenUpFromFrequency", 15, "{UP}", ElementCell(12, 0)},
    {"FrequencyDown", 5, "{DOWN}", ElementCell(1, 0)},
    {"FrequencyRight", 5, "{RIGHT}", ElementCell(1, 0)},
    {"FifteenRightFromDiameter3", 15, "{DOWN}{DOWN}{DOWN}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(15, 0)},
    {"FifteenRightFromDiameter4", 15, "{DOWN}{DOWN}{DOWN}{DOWN}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(5, 0)},
    {"DownFromLastSpacing", 5, "{UP}{DOWN}", FrequencyCell},
    {"DownFromLastRightDiameter", 15, "{LEFT}{DOWN}", FrequencyCell},
    {"DownFromRow12", 15, "{UP}{DOWN}", FrequencyCell},
    {"UpFromTopSpacing", 5, "{DOWN}{UP}", FrequencyCell},
    {"RightTopUpToTwelve", 15, "{DOWN}{RIGHT}{RIGHT}{RIGHT}{UP}", ElementCell(12, 0)},
    {"RightTopLengthUpToTwelve", 15, "{DOWN}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{UP}", ElementCell(12, 1)},
    {"RightTopDiameterUpToTwelve", 15, "{DOWN}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{UP}",
     ElementCell(12, 2)},
    {"LeftFromSpacingToRightDiameter", 15, "{DOWN}{DOWN}{LEFT}", ElementCell(13, 2)},
    {"LeftFromSpacingToLeftDiameter", 15, "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{LEFT}",
     ElementCell(4, 2)},
    {"LeftFromTopSpacing", 15, "{DOWN}{LEFT}", FrequencyCell},
    {"RightFromRightDiameter", 15, "{DOWN}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(2, 0)},
    {"RightFromLastRightDiameterNextRow", 15, "{LEFT}{RIGHT}", ElementCell(4, 0)},
    {"RightFromDiameter24", 24, "{LEFT}{RIGHT}", FrequencyCell},
    {"LeftFrom24", 24, "{LEFT}", ElementCell(24, 2)},
    {"RightFromLastDiameter", 5, "{LEFT}{RIGHT}", FrequencyCell},
    {"LeftWalksBack", 15, "{DOWN}{RIGHT}{RIGHT}{RIGHT}{LEFT}{LEFT}", ElementCell(1, 1)},
};

class SelectionMoveTest : public OptimiserTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectionMoveTest, HighlightReachesField) {
    const MoveCase& c = GetParam();
    MakeDesign(c.Elements);
    SearchVariable variable{VariableKind::Diameter, -1};
    HeadlessKeys(c.Keys);
    EXPECT_EQ(HeadlessRun([&] { SelectVariable(variable); }), -1);
    EXPECT_EQ(CursorRow(), c.Expected.Row);
    EXPECT_EQ(CursorColumn(), c.Expected.Column);
    // The highlight: the entry in reverse colours.
    EXPECT_EQ(ScreenAttr(c.Expected.Row, c.Expected.Column),
              (State.MainFore & 7) * 16 + (State.MainBack & 7));
    EXPECT_EQ(Status().substr(4, 44), " SELECT A FIELD TO VARY USING THE ARROW KEYS");
}

INSTANTIATE_TEST_SUITE_P(Moves, SelectionMoveTest, ::testing::ValuesIn(MoveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(OptimiserTest, SelectionLettersAndElements) {
    struct Case {
        const char* Keys;
        VariableKind Kind;
        int Element;
    };
    const Case cases[] = {
        {"{ENTER}", VariableKind::Frequency, 0},
        {"{DOWN}{DOWN}{ENTER}", VariableKind::Spacing, 2},
        {"{DOWN}{RIGHT}{HOME}", VariableKind::Length, 1},
        {"{LEFT}{END}", VariableKind::Diameter, 15},
        {"{DOWN}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{DEL}", VariableKind::Length, 13},
        {"{DOWN}{ESC}", VariableKind::None, 1},
    };
    for (const Case& c : cases) {
        ResetState();
        SetDefaultOptions();
        MakeDesign(15);
        State.Results.Gain = 7;
        State.Results.FrontToBack = 20;
        State.Results.ZinReal = 30;
        State.Results.ZinImag = -5;
        State.BoomDiameter = 0.02f;
        State.BoomFactor = 0.5f;
        SearchVariable variable{VariableKind::Diameter, -1};
        HeadlessKeys(c.Keys);
        EXPECT_EQ(HeadlessRun([&] { SelectVariable(variable); }), 0) << c.Keys;
        EXPECT_EQ(variable.Kind, c.Kind) << c.Keys;
        if (c.Kind != VariableKind::Frequency) {
            EXPECT_EQ(variable.Element, c.Element) << c.Keys;
        }
        EXPECT_EQ(State.Results.Gain, 0) << c.Keys;
        EXPECT_EQ(State.Results.FrontToBack, 0) << c.Keys;
        EXPECT_EQ(State.Results.ZinReal, 0) << c.Keys;
        EXPECT_EQ(State.Results.ZinImag, 0) << c.Keys;
        // Only leaving the frequency field takes the boom correction off.
        EXPECT_EQ(State.BoomDiameter, c.Kind == VariableKind::Frequency ? 0.0f : 0.02f) << c.Keys;
    }
}

TEST_F(OptimiserTest, EscOnFrequencyCancelsButClearsBoom) {
    MakeDesign(5);
    State.BoomDiameter = 0.02f;
    State.BoomFactor = 0.5f;
    SearchVariable variable{VariableKind::Diameter, -1};
    HeadlessKeys("{ESC}");
    EXPECT_EQ(HeadlessRun([&] { SelectVariable(variable); }), 0);
    EXPECT_EQ(variable.Kind, VariableKind::None);
    EXPECT_EQ(State.BoomDiameter, 0);
    EXPECT_EQ(HeadlessRow(21).find("BOOM"), std::string::npos);
}

TEST_F(OptimiserTest, SelectionShowsLengthsWithBoomCorrection) {
    MakeDesign(3);
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    SearchVariable variable{VariableKind::Diameter, -1};
    HeadlessKeys("{DOWN}{RIGHT}");
    EXPECT_EQ(HeadlessRun([&] { SelectVariable(variable); }), -1);
    // 1.030 m stored, 1.055 m shown, highlighted and after the highlight.
    EXPECT_EQ(HeadlessRow(9).substr(19, 6), " 1.055");
}

TEST_F(OptimiserTest, ParabolaPeak) {
    EXPECT_FLOAT_EQ(ParabolicStep(2.0f, 0.6f, 1.00f, 1.10f, 1.05f), 2.0f + 0.6f / 6);
    EXPECT_FLOAT_EQ(ParabolicStep(1.0f, 0.1f, 1.0f, 2.0f, 1.0f), 1.0f);
    // A degenerate parabola leaves the best value.
    EXPECT_FLOAT_EQ(ParabolicStep(1.0f, 0.1f, 2.0f, 2.0f, 2.0f), 1.0f);
}

TEST_F(OptimiserTest, GainFirstTrialShortensLengthByOneTwentieth) {
    PutReferenceDesign();
    State.Design.ElementLength[3] = 0.900f;
    // Enter picks; the check before the analysis reads "x"; Esc after the
    // first trial.
    EXPECT_EQ(Run(ToLength3 + "{ENTER}x{ESC}", MaximizeGain), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[3], 0.900f - 0.045f);
    ExpectResultsOfDesign("after the first trial");
    // The main display was redrawn for the trial, with the cancel message.
    EXPECT_EQ(HeadlessRow(11).substr(19, 6), " 0.855");
    EXPECT_EQ(Status().substr(4, CancelMessage.size()), CancelMessage);
    EXPECT_EQ(HeadlessRow(5).substr(29, 6), "GAIN: ");
}

TEST_F(OptimiserTest, GainRunEndsAtAPeak) {
    PutReferenceDesign();
    CalculateDesign();
    const float startGain = State.Results.Gain;
    // No key during the run: the cancel checks do not wait.
    EXPECT_EQ(Run(ToLength3 + "{ENTER}", MaximizeGain), 0);
    const float best = State.Design.ElementLength[3];
    EXPECT_NE(best, 0.92f);
    EXPECT_GT(State.Results.Gain, startGain);
    ExpectResultsOfDesign("after the run");
    EXPECT_EQ(State.MatchType, "");
    // Steps of 0.046 m: 0.874 is worse, 0.966 better, 1.012 worse again, so
    // the parabola ends within half a step of 0.966 m.
    EXPECT_NEAR(best, 0.92f + 0.046f, 0.023f);
    char shown[16];
    std::snprintf(shown, sizeof shown, "%6.3f", best);
    EXPECT_EQ(HeadlessRow(11).substr(19, 6), shown);
}

TEST_F(OptimiserTest, FrontOnFrequencyStepsAFullAnalysis) {
    PutReferenceDesign();
    State.BoomDiameter = 0.02f;
    State.BoomFactor = 0.4f;
    EXPECT_EQ(Run("{ENTER}x{ESC}", MaximizeFrontToBack), 0);
    EXPECT_FLOAT_EQ(State.Design.Frequency, 144.0f - 7.2f);
    EXPECT_EQ(State.BoomDiameter, 0);
    ExpectResultsOfDesign("first trial at 136.8 MHz");

    ResetState();
    SetDefaultOptions();
    PutReferenceDesign();
    CalculateDesign();
    const float startRatio = State.FrontToBackRatio;
    EXPECT_EQ(Run("{ENTER}", MaximizeFrontToBack), 0);
    EXPECT_NE(State.Design.Frequency, 144.0f);
    EXPECT_GE(State.FrontToBackRatio, startRatio);
    ExpectResultsOfDesign("frequency found");
}

TEST_F(OptimiserTest, ReflectorSpacingOnlyRedraws) {
    PutReferenceDesign();
    const DesignState before = State;
    EXPECT_EQ(Run("{DOWN}{ENTER}", MaximizeGain), 0);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]);
        EXPECT_EQ(State.Design.ElementLength[i], before.Design.ElementLength[i]);
    }
    EXPECT_EQ(State.Results.Gain, 0);  // cleared by the selection, not computed again
    EXPECT_EQ(HeadlessRow(5).find("GAIN"), std::string::npos);
    EXPECT_EQ(HeadlessRow(9).substr(0, 3), "REF");
}

TEST_F(OptimiserTest, EscAtSelectionChangesNothingButTheResults) {
    PutReferenceDesign();
    CalculateDesign();
    const DesignState before = State;
    EXPECT_EQ(Run("{DOWN}{ESC}", MaximizeFrontToBack), 0);
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Design.Frequency, before.Design.Frequency);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]);
}

TEST_F(OptimiserTest, EscBeforeTheFirstAnalysis) {
    PutReferenceDesign();
    EXPECT_EQ(Run(ToLength3 + "{ENTER}{ESC}", MaximizeGain), 0);
    EXPECT_EQ(State.Design.ElementLength[3], 0.92f);
    EXPECT_EQ(State.Results.Gain, 0);
}

TEST_F(OptimiserTest, StepOutOfOrderTurnsRound) {
    // The last director 1 cm past the driven element: a step down (1/20 of
    // 0.41 m) would put it behind the driven element.
    PutReferenceDesign();
    State.Design.ElementSpacing[3] = 0.41f;
    EXPECT_EQ(Run("{DOWN}{DOWN}{DOWN}{ENTER}", MaximizeGain), 0);
    EXPECT_GT(State.Design.ElementSpacing[3], 0.41f);
    EXPECT_GT(State.Design.ElementSpacing[3], State.Design.ElementSpacing[2]);
    EXPECT_TRUE(std::isfinite(State.Results.Gain));
    ExpectResultsOfDesign("turned round");
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(OptimiserTest, RunThatCannotMoveChangesNothing) {
    // The driven element 1 cm from both neighbours: 1/20 of its position is
    // 2 cm, so neither step stays in order.
    PutReferenceDesign();
    State.Design.ElementSpacing[1] = 0.39f;
    State.Design.ElementSpacing[3] = 0.41f;
    EXPECT_EQ(Run("{DOWN}{DOWN}{ENTER}", MaximizeGain), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[2], 0.4f);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(Status().substr(4, std::string(StuckMessage).size()), StuckMessage);
    ExpectResultsOfDesign("unchanged design");
}

TEST_F(OptimiserTest, DesignOutsideTheModelIsRefused) {
    PutReferenceDesign();
    State.Design.ElementDiameter[2] = 0;
    // Refused before any dialog: no key is read.
    for (void (*command)() : {MaximizeGain, MaximizeFrontToBack, ResonateDrivenElement}) {
        EXPECT_EQ(Run("", command), 0);
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(Status().substr(4, 26), " ELEMENT 2 HAS NO DIAMETER");
        EXPECT_EQ(State.Design.ElementDiameter[2], 0);
        EXPECT_EQ(State.Results.Gain, 0);
    }
}

TEST_F(OptimiserTest, NoDesignDoesNothing) {
    for (void (*command)() : {MaximizeGain, MaximizeFrontToBack, ResonateDrivenElement}) {
        EXPECT_EQ(Run("", command), 0);
        EXPECT_EQ(HeadlessBeepCount(), 0);
        EXPECT_EQ(State.Design.Frequency, 0);
    }
}

TEST_F(OptimiserTest, ResonanceFirstTrialAndWindow) {
    PutReferenceDesign();  // driven element 0.980 m
    // The window waits for the reactance.
    EXPECT_EQ(Run("", ResonateDrivenElement), -1);
    EXPECT_NE(HeadlessRow(9).find("RESONATE"), std::string::npos);
    EXPECT_EQ(HeadlessRow(13).substr(21, 36), "APPROX. RESIDUAL REACTANCE (OHMS) : ");

    // Enter keeps 0 ohms; Esc after the first trial.
    EXPECT_EQ(Run("{ENTER}{ESC}", ResonateDrivenElement), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[2], 0.980f - 0.0098f);
    ExpectResultsOfDesign("first trial");
}

TEST_F(OptimiserTest, ResonanceBringsReactanceToTheTarget) {
    struct Case {
        const char* Keys;
        float Target;
    };
    for (const Case& c : {Case{"{ENTER}", 0}, Case{"25{ENTER}", 25}, Case{"-30{ENTER}", -30}}) {
        ResetState();
        SetDefaultOptions();
        PutReferenceDesign();
        CalculateDesign();
        const float startError = std::fabs(State.Results.ZinImag - c.Target);
        EXPECT_EQ(Run(c.Keys, ResonateDrivenElement), 0) << c.Keys;
        // One percent steps and a parabola: within a few ohms.
        EXPECT_LT(std::fabs(State.Results.ZinImag - c.Target), 3.0f) << c.Keys;
        EXPECT_LT(std::fabs(State.Results.ZinImag - c.Target), startError) << c.Keys;
        ExpectResultsOfDesign(c.Keys);
    }
}

TEST_F(OptimiserTest, ResonanceReactanceRange) {
    PutReferenceDesign();
    // 1000 is accepted and the search starts.
    EXPECT_EQ(Run("1000{ENTER}{ESC}", ResonateDrivenElement), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[2], 0.980f - 0.0098f);

    // 1000.1 fills the field, is out of range and ends the command.
    ResetState();
    SetDefaultOptions();
    PutReferenceDesign();
    EXPECT_EQ(Run("1000.1", ResonateDrivenElement), 0);
    EXPECT_EQ(State.Design.ElementLength[2], 0.98f);
    EXPECT_EQ(State.Results.ZinReal, 0);
    // With the reason on the status line and two beeps.
    EXPECT_EQ(Status().substr(4, std::string(ReactanceRangeMessage).size()), ReactanceRangeMessage);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(Run("-1001{ENTER}", ResonateDrivenElement), 0);
    EXPECT_EQ(Status().substr(4, std::string(ReactanceRangeMessage).size()), ReactanceRangeMessage);
    EXPECT_EQ(State.Design.ElementLength[2], 0.98f);
    // Esc changes nothing either.
    EXPECT_EQ(Run("{ESC}", ResonateDrivenElement), 0);
    EXPECT_EQ(State.Design.ElementLength[2], 0.98f);
    EXPECT_EQ(State.Results.ZinReal, 0);
}

TEST_F(OptimiserTest, MenusReachTheOptimisers) {
    PutReferenceDesign();
    // Calculate, Auto, Gain: the selection highlights the frequency.
    HeadlessKeys("AG");
    EXPECT_EQ(HeadlessRun([] { RunMenu(Menu::Calculate); }), -1);
    EXPECT_EQ(CursorRow(), FrequencyCell.Row);
    EXPECT_EQ(CursorColumn(), FrequencyCell.Column);
    HeadlessStop();
    HeadlessStart();
    HeadlessKeys("AR");
    EXPECT_EQ(HeadlessRun([] { RunMenu(Menu::Calculate); }), -1);
    EXPECT_EQ(HeadlessRow(13).substr(21, 36), "APPROX. RESIDUAL REACTANCE (OHMS) : ");
}

}  // namespace

namespace {

// The weakest side lobe of a plane for the design as it stands now.
float WorstLobe(const std::string& plane) {
    const DesignState kept = State;
    CalculateDesign();
    float worst = 0;
    PlaneChoice choice;
    EXPECT_TRUE(ReadPlaneLetter(plane, choice)) << plane;
    SideLobeScan(choice.Which, worst);
    State = kept;
    return worst;
}

TEST_F(OptimiserTest, SideLobeWindowAndPlaneField) {
    PutReferenceDesign();
    CalculateDesign();
    const float gain = State.Results.Gain;
    EXPECT_EQ(Run("", MinimizeSideLobes), -1);
    EXPECT_NE(HeadlessRow(9).find("SIDE LOBE MINIMIZE"), std::string::npos);
    EXPECT_EQ(HeadlessRow(14).substr(24, 19), "PLAIN (E OR H)  : H");
    // "x" fills the field and is asked again with "H" offered; Esc then ends
    // before the selection.
    EXPECT_EQ(Run("x", MinimizeSideLobes), -1);
    EXPECT_EQ(HeadlessRow(14).substr(24, 19), "PLAIN (E OR H)  : H");
    EXPECT_EQ(Run("x{ESC}", MinimizeSideLobes), 0);
    EXPECT_EQ(State.Results.Gain, gain);
    EXPECT_EQ(State.Design.ElementLength[3], 0.92f);
}

TEST_F(OptimiserTest, SideLobeTrialLeavesTheScansClearedScreen) {
    PutReferenceDesign();
    // A lower-case "e" fills the field and is taken; the length of element 3;
    // the check before the analysis; Esc after the first trial.
    EXPECT_EQ(Run("e" + ToLength3 + "{ENTER}x{ESC}", MinimizeSideLobes), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[3], 0.92f - 0.046f);
    ExpectResultsOfDesign("first side-lobe trial");
    EXPECT_EQ(ScreenMode(), TextMode);
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(HeadlessRow(row), std::string(80, ' ')) << row;
    EXPECT_EQ(Status().substr(4, CancelMessage.size()), CancelMessage);
}

TEST_F(OptimiserTest, SideLobeRunWeakensTheWorstLobe) {
    for (const char* plane : {"H", "E"}) {
        ResetState();
        SetDefaultOptions();
        MakeDesign(8);  // side lobes in both planes
        const float before = WorstLobe(plane);
        // Enter keeps the "H" offered; a typed letter replaces it.
        const std::string field = std::string(plane) == "H" ? "{ENTER}" : "E";
        EXPECT_EQ(Run(field + ToLength3 + "{ENTER}", MinimizeSideLobes), 0) << plane;
        EXPECT_NE(State.Design.ElementLength[3], 1.01f) << plane;
        EXPECT_GT(WorstLobe(plane), before + 1) << plane;
        ExpectResultsOfDesign(plane);
        // Ends on the main display.
        EXPECT_EQ(HeadlessRow(1).substr(0, 21), " KORVANE  version 4.1") << plane;
    }
}

TEST_F(OptimiserTest, SideLobeReflectorSpacingOnlyRedraws) {
    PutReferenceDesign();
    EXPECT_EQ(Run("{ENTER}{DOWN}{ENTER}", MinimizeSideLobes), 0);
    EXPECT_EQ(State.Design.ElementSpacing[1], 0);
    EXPECT_EQ(State.Design.ElementSpacing[2], 0.4f);
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(HeadlessRow(9).substr(0, 3), "REF");
}

}  // namespace

namespace {

// The design of a file of the examples folder.
void PutExampleDesign(const std::string& name) {
    std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/run/" + name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DesignFileRecord record;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(bytes, record, reason)) << name << ": " << reason;
    State.Design = record.Design;
    State.Results = record.Results;
}

// What a search maximises, for the design as it stands now.
float MeritNow(void (*command)()) {
    const DesignState kept = State;
    CalculateDesign();
    const float merit = command == MaximizeGain ? State.GainRatio : State.FrontToBackRatio;
    State = kept;
    return merit;
}

float& Quantity(char letter, int element) {
    return letter == 'L' ? State.Design.ElementLength[element] : State.Design.ElementSpacing[element];
}

// The best merit among the start and the fixed steps the search tries: down
// by h while the merit does not fall, then up from the best value while it
// rises.
float BestOfTheSteps(void (*command)(), char letter, int element) {
    const DesignState kept = State;
    float& v = Quantity(letter, element);
    const float h = v / 20;
    float x0 = v, y0 = MeritNow(command);
    for (;;) {
        v = v - h;
        const float y = MeritNow(command);
        if (y < y0) break;
        x0 = v;
        y0 = y;
    }
    for (;;) {
        v = x0 + h;
        const float y = MeritNow(command);
        if (y < y0) break;
        x0 = v;
        y0 = y;
    }
    State = kept;
    return y0;
}

// Every length and every position but the reflector's of the 6-element
// example, under Gain and under Front: the run ends on the best value it
// tried, never below its start or below its best step.
TEST_F(OptimiserTest, RunEndsOnTheBestValueTried) {
    int worseThanAStep = 0;
    for (void (*command)() : {MaximizeGain, MaximizeFrontToBack}) {
        for (char letter : {'L', 'S'}) {
            for (int element = letter == 'S' ? 2 : 1; element <= 6; ++element) {
                const std::string what = std::string(command == MaximizeGain ? "Gain" : "Front") +
                                         " on " + letter + std::to_string(element);
                ResetState();
                SetDefaultOptions();
                PutExampleDesign("YAGI6M2.KVN");
                const float start = MeritNow(command);
                const float best = BestOfTheSteps(command, letter, element);
                std::string keys;
                for (int i = 0; i < element; ++i) keys += "{DOWN}";
                keys += letter == 'L' ? "{RIGHT}{ENTER}" : "{ENTER}";
                ASSERT_EQ(Run(keys, command), 0) << what;
                const float end = command == MaximizeGain ? State.GainRatio : State.FrontToBackRatio;
                EXPECT_GE(end, start) << what;
                EXPECT_GE(end, best * (1 - 1e-6f)) << what;
                worseThanAStep += end < best * (1 - 1e-6f);
                ExpectResultsOfDesign(what.c_str());
            }
        }
    }
    EXPECT_EQ(worseThanAStep, 0);
}

// The design as a file gives it back.
void ExpectDesignOpensAgain(const char* what) {
    DesignFileRecord written{State.Design, State.Results}, read;
    std::string reason;
    EXPECT_TRUE(ReadDesignFile(WriteDesignFile(written), read, reason)) << what << ": " << reason;
}

// Keys for the cancel checks of a run: count of them let it go on, then Esc.
std::string GoOnFor(int count) {
    return std::string(static_cast<size_t>(count), 'x') + "{ESC}";
}

TEST_F(OptimiserTest, ResonanceStopsAtTheLongestLengthADesignHolds) {
    // The reference design scaled to 1.83 MHz: asked for +1000 ohms, the
    // driven element grows until the limit of what a design may hold, as
    // stored and as the editor shows it (with the boom correction).
    for (const float boomFactor : {0.0f, 0.5f}) {
        const std::string what = "boom factor " + std::to_string(boomFactor);
        HeadlessStop();
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        const float scale = 144 / 1.83f;
        PutReferenceDesign();
        State.Design.Frequency = 1.83f;
        for (int i = 1; i <= 3; ++i) {
            State.Design.ElementLength[i] *= scale;
            State.Design.ElementSpacing[i] *= scale;
            State.Design.ElementDiameter[i] = 0.05f;
        }
        State.BoomDiameter = 1;
        State.BoomFactor = boomFactor;
        ASSERT_EQ(ModelProblem(), "");
        EXPECT_EQ(Run("1000{ENTER}" + GoOnFor(2000), ResonateDrivenElement), 0) << what;
        EXPECT_GT(HeadlessKeysLeft(), 0) << what;  // ended by itself
        EXPECT_LE(State.Design.ElementLength[2], MaxDimension) << what;
        EXPECT_LE(State.Design.ElementLength[2] + boomFactor, MaxDimension) << what;
        EXPECT_GT(State.Design.ElementLength[2], 0.98f * scale) << what;
        ExpectResultsOfDesign(what.c_str());
        ExpectDesignOpensAgain(what.c_str());
    }
}

TEST_F(OptimiserTest, FlatSideLobeSearchStopsAtTheLimitOfThePositions) {
    // The longest element in front: the beam points backwards and the E
    // plane's back lobe, above the forward level, is a side lobe at 0 dB
    // wherever the front element goes, so every step is as good as the last.
    PutReferenceDesign();
    State.Design.ElementLength[1] = 0.92f;
    State.Design.ElementLength[3] = 1.04f;
    State.Design.ElementSpacing[3] = 2.0f;
    ASSERT_EQ(WorstLobe("E"), 0);
    EXPECT_EQ(Run("E{DOWN}{DOWN}{DOWN}{ENTER}" + GoOnFor(2000), MinimizeSideLobes), 0);
    EXPECT_GT(HeadlessKeysLeft(), 0);  // ended by itself
    EXPECT_LE(State.Design.ElementSpacing[3], MaxDimension);
    EXPECT_GT(State.Design.ElementSpacing[3], State.Design.ElementSpacing[2]);
    ExpectResultsOfDesign("side lobes");
    ExpectDesignOpensAgain("side lobes");
}

TEST_F(OptimiserTest, FrequencyTrialsStayInTheEditorsRange) {
    // Near the top of the range the steps of 1/20 would pass it.
    PutReferenceDesign();
    const float scale = 144 / 1390.0f;
    State.Design.Frequency = 1390;
    for (int i = 1; i <= 3; ++i) {
        State.Design.ElementLength[i] *= scale;
        State.Design.ElementSpacing[i] *= scale;
        State.Design.ElementDiameter[i] = 0.002f;
    }
    ASSERT_EQ(ModelProblem(), "");
    for (void (*command)() : {MaximizeGain, MaximizeFrontToBack}) {
        const DesignState start = State;
        HeadlessStop();  // no key left from the run before
        HeadlessStart();
        EXPECT_EQ(Run("{ENTER}" + GoOnFor(2000), command), 0);
        EXPECT_GT(HeadlessKeysLeft(), 0);
        EXPECT_GE(State.Design.Frequency, MinFrequency);
        EXPECT_LE(State.Design.Frequency, MaxFrequency);
        ExpectDesignOpensAgain("frequency");
        State = start;
    }
}

// Random small designs, any quantity, any of the four commands: whatever the
// run leaves can be saved and opened again.
TEST_F(OptimiserTest, EveryRunLeavesADesignThatOpensAgain) {
    std::mt19937 random(20);
    std::uniform_real_distribution<float> unit(0, 1);
    void (*const commands[])() = {MaximizeGain, MaximizeFrontToBack, MinimizeSideLobes,
                                  ResonateDrivenElement};
    int runs = 0;
    for (int attempt = 0; runs < 1000 && attempt < 20000; ++attempt) {
        ResetState();
        SetDefaultOptions();
        const int n = 2 + static_cast<int>(unit(random) * 4);
        State.Design.Frequency = std::exp(std::log(1.0f) + unit(random) * std::log(1400.0f));
        const float wavelength = 299.79f / State.Design.Frequency;
        State.Design.ElementCount = static_cast<int16_t>(n);
        float position = 0;
        for (int i = 1; i <= n; ++i) {
            State.Design.ElementLength[i] = wavelength * (0.3f + 0.6f * unit(random));
            State.Design.ElementSpacing[i] = std::min(position, 99.0f);
            State.Design.ElementDiameter[i] = wavelength * (0.0005f + 0.01f * unit(random));
            position += wavelength * (0.05f + 0.5f * unit(random));
        }
        if (!ModelProblem().empty() || !WithinFrequencies(State.Design.Frequency)) continue;
        bool inside = true;
        for (int i = 1; i <= n; ++i) {
            inside = inside && WithinDimensions(State.Design.ElementLength[i]) &&
                     WithinDimensions(State.Design.ElementSpacing[i]);
        }
        if (!inside) continue;
        ++runs;
        const int which = static_cast<int>(unit(random) * 4);
        // A quantity: the frequency, or a field of an element.
        const int element = 1 + static_cast<int>(unit(random) * n);
        std::string keys;
        if (which == 2) keys += unit(random) < 0.5f ? "E" : "H";
        if (which == 3) {
            keys += unit(random) < 0.5f ? "1000{ENTER}" : "-1000{ENTER}";
        } else if (unit(random) < 0.2f) {
            keys += "{ENTER}";
        } else {
            for (int i = 0; i < element; ++i) keys += "{DOWN}";
            const int field = static_cast<int>(unit(random) * 3);
            for (int i = 0; i < field; ++i) keys += "{RIGHT}";
            keys += "{ENTER}";
        }
        const std::string what = "run " + std::to_string(runs) + " keys " + keys;
        HeadlessStop();  // no key left from the run before
        HeadlessStart();
        EXPECT_EQ(Run(keys + GoOnFor(3000), commands[which]), 0) << what;
        EXPECT_TRUE(std::isfinite(State.Design.Frequency)) << what;
        ExpectDesignOpensAgain(what.c_str());
    }
    EXPECT_EQ(runs, 1000);
}

// A design whose evaluation a calculation refuses (a negative input
// resistance) is refused by every optimiser before its dialog or selection.
TEST_F(OptimiserTest, DesignWhoseEvaluationIsRefusedIsRefused) {
    for (void (*command)() : {MaximizeGain, MaximizeFrontToBack, MinimizeSideLobes, ResonateDrivenElement}) {
        ResetState();
        SetDefaultOptions();
        PutNegativeResistanceDesign();
        ASSERT_EQ(ModelProblem(), "");
        const DesignState before = State;
        EXPECT_EQ(Run("", command), 0);
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(Status().substr(4, 42), " DESIGN GIVES A NEGATIVE INPUT RESISTANCE ");
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(State.Design.ElementLength[i], before.Design.ElementLength[i]);
            EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]);
        }
        EXPECT_EQ(State.Results.ZinReal, 0);
        EXPECT_EQ(State.Results.Gain, 0);
    }
}

}  // namespace
