// The main display and the bottom-row services: ShowStatus, AskYesNo, ClearRows.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "platform/console.h"
#include "platform/number_form.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "ui/main_display.h"

namespace {

// Reads the headless screen back after each drawing call and checks both its text and its
// attributes. A test fills the global State, calls DrawMainDisplay or one of the bottom-row
// services, and compares rows through HeadlessRow, At or Trimmed. The constants Main, Banner and
// Menu are worked out from the colours that SetUp puts in State, so the two must be changed
// together. Most tests use fixed cases with the expected rows written out, while the long redraw
// test computes its expected text from the current State.
class MainDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        // Colours chosen so that every attribute differs.
        State.MainFore = 14;
        State.MainBack = 1;
        State.MainBorder = 3;
        State.MenuFore = 0;
        State.MenuBack = 7;
        State.PopFore = 15;
        State.PopBack = 2;
    }
    void TearDown() override { HeadlessStop(); }

    // Background times 16 plus foreground, from the colours in SetUp: 1 * 16 + 14 = 0x1E.
    static constexpr int Main = 1 * 16 + 14;
    // The banner swaps the main colours. Foreground 14 loses its bright bit (8) and becomes
    // background 6, which gives 0x61.
    static constexpr int Banner = (14 - 8) * 16 + 1;
    static constexpr int Menu = 7 * 16 + 0;

    // Raises ElementCount but does not lower it, so elements can be set in any order and with gaps
    // between them.
    static void SetElement(int i, float spacing, float length, float diameter) {
        State.Design.ElementSpacing[i] = spacing;
        State.Design.ElementLength[i] = length;
        State.Design.ElementDiameter[i] = diameter;
        if (State.Design.ElementCount < i) State.Design.ElementCount = static_cast<int16_t>(i);
    }

    static std::string Blank() { return std::string(80, ' '); }
    // A row's text from a column, as many characters as expected.
    static std::string At(int row, int column, size_t length) {
        // Screen columns count from 1 and string positions from 0.
        return HeadlessRow(row).substr(column - 1, length);
    }
    // Strips only trailing spaces, so the column where the text starts is still part of the
    // comparison. A blank row gives an empty string.
    static std::string Trimmed(int row) {
        std::string text = HeadlessRow(row);
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }
};

TEST_F(MainDisplayTest, NewDesignShowsOnlyBannerAndFileName) {
    DrawMainDisplay();
    // The banner text is 21 characters, and the 59 spaces fill the row to its 80 columns.
    EXPECT_EQ(HeadlessRow(1), " KORVANE  version 4.1" + std::string(59, ' '));
    EXPECT_EQ(Trimmed(3), " FILE: NONE");
    for (int row = 1; row <= 25; ++row) {
        if (row != 1 && row != 3) {
            EXPECT_EQ(HeadlessRow(row), Blank()) << row;
        }
        for (int column = 1; column <= 80; ++column) {
            EXPECT_EQ(ScreenAttr(row, column), row == 1 ? Banner : Main) << row << "," << column;
        }
    }
    // Drawing must also leave the console ready for what follows: cursor hidden, main colours
    // current and the border set.
    EXPECT_FALSE(CursorVisible());
    EXPECT_EQ(CurrentFore(), 14);
    EXPECT_EQ(CurrentBack(), 1);
    EXPECT_EQ(BorderColour(), 3);
}

TEST_F(MainDisplayTest, BannerDropsTheBrightBitOfTheMainForeground) {
    struct BannerCase {
        int Fore, Back, Banner;
    };
    // 15 becomes 7 and 8 becomes 0 once the bright bit is gone, while 7 and 3 have no such bit and
    // stay as they are.
    const BannerCase cases[] = {{15, 1, 0x71}, {7, 0, 0x70}, {3, 4, 0x34}, {8, 2, 0x02}};
    for (const BannerCase& c : cases) {
        State.MainFore = static_cast<int16_t>(c.Fore);
        State.MainBack = static_cast<int16_t>(c.Back);
        DrawMainDisplay();
        EXPECT_EQ(ScreenAttr(1, 1), c.Banner);
        EXPECT_EQ(ScreenAttr(1, 80), c.Banner);
        // Below the banner the foreground keeps its bright bit.
        EXPECT_EQ(ScreenAttr(2, 1), c.Back * 16 + c.Fore);
    }
}

TEST_F(MainDisplayTest, FrequencyWithoutElementsShowsTheLeftHeadingOnly) {
    State.Design.Frequency = 144.1f;
    DrawMainDisplay();
    EXPECT_EQ(Trimmed(5), " FREQUENCY:  144.1   MHz");
    EXPECT_EQ(Trimmed(7), "ELEM  SPACING(M)  LENGTH(M)  DIAM.(M)");
    for (int row = 8; row <= 25; ++row) EXPECT_EQ(HeadlessRow(row), Blank()) << row;
}

// " MHz" stands at column 21, or right after a number that reaches it.
TEST_F(MainDisplayTest, FrequencyUnitNeverCoversTheNumber) {
    struct Case {
        float Frequency;
        const char* Row5;
    };
    // The digits start at column 14. 1296.12 ends at column 20, so the unit still fits at 21,
    // while 1296.125 fills column 21 and pushes the unit on by one.
    const Case cases[] = {
        {144, " FREQUENCY:  144     MHz"},
        {1296.12f, " FREQUENCY:  1296.12 MHz"},
        {1296.125f, " FREQUENCY:  1296.125 MHz"},
        {0.125f, " FREQUENCY:  .125    MHz"},
    };
    for (const Case& c : cases) {
        State.Design.Frequency = c.Frequency;
        DrawMainDisplay();
        EXPECT_EQ(Trimmed(5), c.Row5) << c.Frequency;
    }
}

TEST_F(MainDisplayTest, ElementsStandInTwoColumns) {
    State.Design.Frequency = 50;
    // Fourteen elements put two in the right column. Element 1 gets spacing 0 and length 2.95, and
    // element 13 gets 6.0 and 2.35.
    for (int i = 1; i <= 14; ++i) SetElement(i, 0.5f * (i - 1), 3.0f - 0.05f * i, 0.0125f);
    DrawMainDisplay();
    const std::string heading = "ELEM  SPACING(M)  LENGTH(M)  DIAM.(M)";
    // The heading is 37 characters wide, so three spaces bring the second one to column 41.
    EXPECT_EQ(Trimmed(7), heading + "   " + heading);
    EXPECT_EQ(HeadlessRow(9),
              "REF     0.000       2.950    0.0125     D11     6.000       2.350    0.0125     ");
    EXPECT_EQ(At(10, 1, 36), "DRV     0.500       2.900    0.0125 ");
    EXPECT_EQ(At(11, 1, 36), "D1      1.000       2.850    0.0125 ");
    // Elements 1 to 12 stand in rows 9 to 20, and element 13 starts again at row 9. From the third
    // element on the name is D and the index less two, so element 12 is D10.
    EXPECT_EQ(At(20, 1, 36), "D10     5.500       2.400    0.0125 ");
    EXPECT_EQ(At(10, 41, 36), "D12     6.500       2.300    0.0125 ");
    EXPECT_EQ(HeadlessRow(21), Blank());
}

TEST_F(MainDisplayTest, TwelveElementsHaveNoRightHeading) {
    State.Design.Frequency = 50;
    // Twelve is the most that the left column holds, so this is the last count without a right
    // heading.
    for (int i = 1; i <= 12; ++i) SetElement(i, 0.5f * (i - 1), 2.9f, 0.01f);
    DrawMainDisplay();
    EXPECT_EQ(Trimmed(7), "ELEM  SPACING(M)  LENGTH(M)  DIAM.(M)");
    EXPECT_EQ(At(20, 1, 3), "D10");
    for (int row = 8; row <= 20; ++row) EXPECT_EQ(At(row, 41, 40), std::string(40, ' ')) << row;
}

TEST_F(MainDisplayTest, ResultsUseTheirPictures) {
    struct ResultCase {
        float Gain, FrontToBack, ZinReal, ZinImag;
        std::string Row5, Row6;
    };
    // A gain or front-to-back ratio of zero is left out with its label, and a resistance of zero
    // hides the whole impedance, even with a reactance of -9. The sign of the reactance stands
    // before the J and its size after it, with both zero and minus zero shown as plus. 12345.6 has
    // five digits before the point where the picture allows four, hence the percent sign.
    const ResultCase cases[] = {
        {7.25f, 18.5f, 25.125f, -12.5f, "GAIN:    7.25 dBi   F/B:    18.50 dB",
         "Z IN:   25.13 - J   12.50 OHMS"},
        {7.25f, 18.5f, 25.125f, 0, "GAIN:    7.25 dBi   F/B:    18.50 dB",
         "Z IN:   25.13 + J    0.00 OHMS"},
        {7.25f, 18.5f, 50, 3.333f, "GAIN:    7.25 dBi   F/B:    18.50 dB",
         "Z IN:   50.00 + J    3.33 OHMS"},
        {-1.5f, 0, 0, -9, "GAIN:   -1.50 dBi", ""},
        {0, -3, 0, 0, "                    F/B:    -3.00 dB", ""},
        {0, 0, 12, -0.0f, "", "Z IN:   12.00 + J    0.00 OHMS"},
        {12345.6f, 0, 0, 0, "GAIN: %12345.60 dBi", ""},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.Row5 + "|" + c.Row6);
        State.Results.Gain = c.Gain;
        State.Results.FrontToBack = c.FrontToBack;
        State.Results.ZinReal = c.ZinReal;
        State.Results.ZinImag = c.ZinImag;
        DrawMainDisplay();
        // Offset 29 is column 30, where the results start. What stands left of it belongs to the
        // frequency and the model label.
        std::string row5 = HeadlessRow(5).substr(29);
        std::string row6 = HeadlessRow(6).substr(29);
        while (!row5.empty() && row5.back() == ' ') row5.pop_back();
        while (!row6.empty() && row6.back() == ' ') row6.pop_back();
        EXPECT_EQ(row5, c.Row5);
        EXPECT_EQ(row6, c.Row6);
        EXPECT_EQ(HeadlessRow(5).substr(0, 29), std::string(29, ' '));  // no frequency
        for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttr(5, column), Main);
    }
}

// Row 6 from column 2 names the model that computed the results shown, or
// says that they were read with the design; without results shown it stays
// blank.
TEST_F(MainDisplayTest, ResultsSayWhichModelComputedThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct LabelCase {
        const char* Name;
        float Gain, FrontToBack, ZinReal;
        std::optional<EngineModel> Model;
        std::string Label;
    };
    // The label depends on a result being shown, not on a model being recorded: the rows without
    // results, and the one with only NaN and infinity, expect a blank even though a model is set.
    const LabelCase cases[] = {
        {"induced EMF", 7.25f, 18.5f, 25, EngineModel::InducedEmf, "MODEL: INDUCED EMF"},
        {"moment method", 7.25f, 18.5f, 25, EngineModel::MomentMethod, "MODEL: MOMENT METHOD"},
        {"read with the design", 7.25f, 18.5f, 25, std::nullopt, "RESULTS AS SAVED"},
        {"impedance alone", 0, 0, 12, EngineModel::MomentMethod, "MODEL: MOMENT METHOD"},
        {"front-to-back alone", 0, -3, 0, std::nullopt, "RESULTS AS SAVED"},
        {"gain alone", -1.5f, 0, 0, EngineModel::InducedEmf, "MODEL: INDUCED EMF"},
        {"no results", 0, 0, 0, EngineModel::MomentMethod, ""},
        {"no results read", 0, 0, 0, std::nullopt, ""},
        {"nothing finite", nan, inf, 0, EngineModel::InducedEmf, ""},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Filled in the order of the members. The reactance is -2 in every case, so the rows
        // without results also show that a reactance alone does not bring up the label.
        State.Results = {c.Gain, c.FrontToBack, c.ZinReal, -2, c.Model};
        DrawMainDisplay();
        std::string label = c.Label;
        // Padded to the full width before the impedance at column 30, so that remains of a longer
        // label from the case before would be noticed.
        label.resize(28, ' ');
        EXPECT_EQ(At(6, 1, 29), " " + label);
        for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttr(6, column), Main);
    }
}

// Every evaluation records the model it used; a reset of the design forgets it.
TEST_F(MainDisplayTest, EvaluationRecordsItsModel) {
    struct EvaluationCase {
        EngineModel Model;
        void (*Evaluate)();
        const char* Label;
    };
    const EvaluationCase cases[] = {
        {EngineModel::MomentMethod, CalculateDesign, "MODEL: MOMENT METHOD"},
        {EngineModel::InducedEmf, CalculateDesign, "MODEL: INDUCED EMF"},
        {EngineModel::MomentMethod, QuickEvaluate, "MODEL: MOMENT METHOD"},
        {EngineModel::InducedEmf, QuickEvaluate, "MODEL: INDUCED EMF"},
    };
    for (const EvaluationCase& c : cases) {
        SCOPED_TRACE(c.Label);
        ResetState();
        PutReferenceDesign();
        State.Model = c.Model;
        // The quick evaluation is run on a design that has already been calculated in full. That
        // first run records a model too, so the model is cleared afterwards, and what is found
        // later can come only from the call under test.
        if (c.Evaluate == QuickEvaluate) CalculateDesign();
        State.Results.Model.reset();
        c.Evaluate();
        ASSERT_NE(State.Results.Gain, 0);
        EXPECT_EQ(State.Results.Model, c.Model);
        DrawMainDisplay();
        EXPECT_EQ(At(6, 2, std::string(c.Label).size()), c.Label);
        ResetDesign();
        EXPECT_FALSE(State.Results.Model.has_value());
    }
}

TEST_F(MainDisplayTest, BoomCorrectionIsAddedToEveryLength) {
    State.Design.Frequency = 144;
    SetElement(1, 0, 1.0f, 0.006f);
    SetElement(2, 0.4f, 0.98f, 0.006f);
    // Index 13 is the first of the right column, so one element there is enough to show that both
    // columns get the correction.
    SetElement(13, 5.0f, 0.9f, 0.006f);
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    DrawMainDisplay();
    // The correction is diameter times factor, 0.05 * 0.5 = 0.025, so 1.0 shows as 1.025, 0.98 as
    // 1.005 and 0.9 as 0.925.
    EXPECT_EQ(At(9, 20, 6), " 1.025");
    EXPECT_EQ(At(10, 20, 6), " 1.005");
    EXPECT_EQ(At(9, 60, 6), " 0.925");
    EXPECT_EQ(Trimmed(21), std::string(34, ' ') + "BOOM DIAM 0.0500(M)  CORRECTION FACTOR 0.50");
    // The stored lengths are unchanged.
    EXPECT_FLOAT_EQ(State.Design.ElementLength[1], 1.0f);
}

TEST_F(MainDisplayTest, ValueTooWideForItsPictureGetsAPercentSign) {
    State.Design.Frequency = 14;
    SetElement(1, 0, 10.5f, 0.03f);
    // The picture has room for two digits before the point. 123.4 needs three, so it is written
    // out in full behind a percent sign and takes columns 8 to 15 instead of 8 to 13.
    SetElement(2, 123.4f, 10.2f, 0.03f);
    DrawMainDisplay();
    EXPECT_EQ(At(10, 1, 16), "DRV    %123.400 ");
    EXPECT_EQ(At(9, 20, 6), "10.500");
}

TEST_F(MainDisplayTest, AbsentElementsAreSkipped) {
    State.Design.Frequency = 144;
    SetElement(1, 0, 1.0f, 0.006f);
    SetElement(2, 0.4f, 0.98f, 0.006f);
    SetElement(5, 1.4f, 0.9f, 0.006f);  // element 3 and 4 have no length
    DrawMainDisplay();
    // Rows are not closed up over a gap: element 5 keeps its own row 13 and its name D3.
    EXPECT_EQ(HeadlessRow(11), Blank());
    EXPECT_EQ(HeadlessRow(12), Blank());
    EXPECT_EQ(At(13, 1, 3), "D3 ");
}

TEST_F(MainDisplayTest, NoneHidesATextFieldAndAnEmptyTextShowsItsLabel) {
    struct TextCase {
        std::string Title, Source, Comments, LastSaved, FileName;
        std::string Row2, Row3, Row4;
    };
    // Only the exact text NONE hides a field, so none in small letters is shown as a title. The
    // file name is the exception and is shown even when it is NONE. The spaces in the expected
    // rows place SOURCE and LAST SAVED at column 52.
    const TextCase cases[] = {
        {"NONE", "NONE", "NONE", "NONE", "NONE", "", " FILE: NONE", ""},
        {"", "", "", "", "", " TITLE:" + std::string(44, ' ') + "SOURCE:",
         " FILE:" + std::string(45, ' ') + "LAST SAVED:", " COMMENTS:"},
        {"6 EL 2M", "BOOK", "TEST", "01-02-2026", "C:\\ANT\\SIX.KVN",
         " TITLE: 6 EL 2M" + std::string(36, ' ') + "SOURCE: BOOK",
         " FILE: C:\\ANT\\SIX.KVN" + std::string(30, ' ') + "LAST SAVED: 01-02-2026",
         " COMMENTS: TEST"},
        {"NONE", "X", "NONE", "NONE", "NONE", std::string(51, ' ') + "SOURCE: X", " FILE: NONE",
         ""},
        {"none", "NONE", "NONE", "NONE", "NONE", " TITLE: none", " FILE: NONE", ""},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.Row2 + "|" + c.Row3 + "|" + c.Row4);
        State.Design.Title = c.Title;
        State.Design.Source = c.Source;
        State.Design.Comments = c.Comments;
        State.Design.LastSaved = c.LastSaved;
        State.FileName = c.FileName;
        DrawMainDisplay();
        EXPECT_EQ(Trimmed(2), c.Row2);
        EXPECT_EQ(Trimmed(3), c.Row3);
        EXPECT_EQ(Trimmed(4), c.Row4);
    }
}

TEST_F(MainDisplayTest, MatchLineShowsTheLastNetwork) {
    State.MatchType = "GAMMA";
    State.MatchArmLength = 0.25f;
    State.MatchArmSpacing = 0.05f;
    State.MatchArmDiameter = 0.004f;
    State.MatchCapacitance = 33;
    DrawMainDisplay();
    EXPECT_EQ(HeadlessRow(22),
              "GAMMA MATCH - ARM LENGTH 0.250(M)  SPACING .050(M) DIAM. .0040(M)  C.   33(pF)  ");
    // The type alone decides whether the line is drawn. The arm values and the capacitance are
    // still set here.
    State.MatchType = "";
    DrawMainDisplay();
    EXPECT_EQ(HeadlessRow(22), Blank());
}

TEST_F(MainDisplayTest, NoNumberThatIsNotFiniteReachesTheScreen) {
    State.Design.Frequency = 144;
    SetElement(1, 0, 1.0f, 0.006f);
    // NaN compares unequal to zero, so a plain test for a non-zero value would let it through to
    // the screen.
    SetElement(2, std::numeric_limits<float>::quiet_NaN(), 0.98f,
               std::numeric_limits<float>::infinity());
    State.Results.Gain = std::numeric_limits<float>::quiet_NaN();
    State.Results.FrontToBack = std::numeric_limits<float>::infinity();
    DrawMainDisplay();
    for (int row = 1; row <= 25; ++row) {
        const std::string text = HeadlessRow(row);
        EXPECT_EQ(text.find("nan"), std::string::npos) << text;
        EXPECT_EQ(text.find("inf"), std::string::npos) << text;
        EXPECT_EQ(text.find("NaN"), std::string::npos) << text;
        EXPECT_EQ(text.find("INF"), std::string::npos) << text;
    }
    // A gain that is not finite takes its label with it, as a gain of zero does.
    EXPECT_EQ(HeadlessRow(5).find("GAIN"), std::string::npos);
}

TEST_F(MainDisplayTest, EveryRedrawStartsFromAClearScreen) {
    // Fills two rows that a new design leaves empty, in an attribute that differs from the colours
    // set up for this class, so leftovers show in text and in colour.
    PutText(std::string(80, 'x'), 12, 1, 0x4F);
    PutText(std::string(80, 'x'), 25, 1, 0x4F);
    DrawMainDisplay();
    EXPECT_EQ(HeadlessRow(12), Blank());
    EXPECT_EQ(HeadlessRow(25), Blank());
    EXPECT_EQ(ScreenAttr(25, 1), Main);
}

// ---- ShowStatus ----

TEST_F(MainDisplayTest, ShowStatusWritesRowTwentyFiveInTheMenuColours) {
    DrawMainDisplay();
    PutText(std::string(80, 'x'), 25, 1, 0x4F);
    ShowStatus("** ERROR - File not found");
    // The message starts at column 5, and the rest of the row is overwritten up to column 80.
    EXPECT_EQ(HeadlessRow(25), "    ** ERROR - File not found" + std::string(51, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttr(25, column), Menu) << column;
    // The menu colours are used for this row only, and the main colours are current again
    // afterwards.
    EXPECT_EQ(CurrentFore(), 14);
    EXPECT_EQ(CurrentBack(), 1);
    EXPECT_EQ(HeadlessRow(24), Blank());  // nothing scrolled
    EXPECT_EQ(Trimmed(3), " FILE: NONE");
}

// ---- AskYesNo ----

TEST_F(MainDisplayTest, AskYesNoAnswers) {
    struct AnswerCase {
        std::string Keys;
        int16_t Answer;
        int KeysLeft;
    };
    // Keys other than the two letters are passed over until one of them comes. In xyz the x is
    // skipped, y answers, and z must stay in the queue for whoever reads next.
    const AnswerCase cases[] = {
        {"Y", True, 0},
        {"y", True, 0},
        {"N", False, 0},
        {"n", False, 0},
        {"{ENTER}{ESC}a{UP} qn", False, 0},
        {"xyz", True, 1},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        HeadlessKeys(c.Keys);
        // 99 is neither answer, so a call that returned nothing useful would be noticed.
        int16_t answer = 99;
        EXPECT_EQ(HeadlessRun([&] { answer = AskYesNo("SAVE THE DESIGN"); }), 0);
        EXPECT_EQ(answer, c.Answer);
        EXPECT_EQ(HeadlessKeysLeft(), c.KeysLeft);
        EXPECT_TRUE(HeadlessSounds().empty());  // other keys are ignored silently
        // The question is wiped once it is answered, but the row keeps the menu colours.
        EXPECT_EQ(HeadlessRow(25), Blank());
        for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttr(25, column), Menu);
        // Takes out the key left over, so that the case ends with an empty queue.
        if (c.KeysLeft > 0) HeadlessRun([] { WaitKey(); });
    }
}

TEST_F(MainDisplayTest, AskYesNoShowsTheQuestionWhileWaiting) {
    PutText(std::string(80, 'x'), 25, 1, 0x4F);
    // The a is no answer, so the question is still waiting when the keys run out. The run then
    // stops with -1 and the row can be read as the user would see it.
    HeadlessKeys("a");
    EXPECT_EQ(HeadlessRun([] { AskYesNo("QUIT"); }), -1);
    EXPECT_EQ(HeadlessRow(25), "     QUIT (Y/N) " + std::string(64, ' '));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttr(25, column), Menu);
}

// Redraws after many small changes, as an optimiser's run makes them: each
// shows every number as formatting its value now gives it, whatever was
// shown before (a value changed and changed back, a change too small to
// show, the sign of the reactance turning).
TEST_F(MainDisplayTest, EveryRedrawShowsTheNumbersOfNow) {
    // A fixed seed, so that a failing redraw comes up again at the same number when the test is
    // repeated.
    std::mt19937 random(2026);
    auto unit = [&random] { return std::uniform_real_distribution<float>(0, 1)(random); };
    State.Design.Frequency = 144;
    // Every element gets a length that is not zero, so all element rows are in use from the first
    // redraw.
    for (int i = 1; i <= MaxElements; ++i) SetElement(i, 0.2f * i, 0.9f + 0.01f * unit(), 0.006f);
    State.Results.Gain = 10;
    State.Results.FrontToBack = 20;
    State.Results.ZinReal = 25;
    State.Results.ZinImag = -5;
    State.BoomDiameter = 0.02f;
    State.BoomFactor = 0.5f;
    // One time in four the value moves by the smallest possible step, one time in four its sign
    // turns, and otherwise it is drawn anew between -0.3 and 0.7 times the scale: -270 to 630 for
    // a scale of 900.
    auto change = [&](float& value, float scale) {
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0)
            value = std::nextafter(value, 100.0f);  // too small to show
        else if (kind == 1)
            value = -value;  // and back, later
        else
            value = scale * (unit() - 0.3f);
    };
    // Starts equal to the current length, so a swap has no effect until that length has been
    // changed. From then on repeated swaps alternate between two values.
    float previousLength = State.Design.ElementLength[12];
    for (int redraw = 0; redraw < 3000; ++redraw) {
        const int e = 1 + static_cast<int>(random() % MaxElements);
        // Nine outcomes for eight kinds of change. The ninth redraws an unchanged design.
        switch (random() % 9) {
            case 0:
                change(State.Design.ElementSpacing[e], 9);
                break;
            case 1:
                change(State.Design.ElementLength[e], 9);
                break;
            case 2:
                change(State.Design.ElementDiameter[e], 0.9f);
                break;
            case 3:
                change(State.Results.Gain, 50);
                change(State.Results.FrontToBack, 50);
                break;
            case 4:
                change(State.Results.ZinReal, 900);
                change(State.Results.ZinImag, 900);
                break;
            case 5:
                change(State.BoomDiameter, 0.09f);
                change(State.BoomFactor, 0.9f);
                break;
            case 6:
                change(State.Design.Frequency, 900);
                break;
            case 7: {  // a line search's step and its return
                std::swap(previousLength, State.Design.ElementLength[12]);
                break;
            }
            default:
                break;  // the same design drawn again
        }
        DrawMainDisplay();
        SCOPED_TRACE("redraw " + std::to_string(redraw));
        // A change can turn the frequency negative, and the row is checked only while it is
        // positive.
        if (State.Design.Frequency > 0) {
            const std::string frequency = "FREQUENCY: " + GeneralNumber(State.Design.Frequency);
            ASSERT_EQ(At(5, 2, frequency.size()), frequency);
        }
        // The expected text comes from FormatPicture with the values of this moment, so what is
        // tested is that the right numbers stand in the right place, not how they are formatted.
        // The lambda returns nothing, as ASSERT_EQ requires, and a failure leaves the lambda
        // rather than the loop.
        auto expectNumbers = [&](int row, int column, const char* picture,
                                 const std::vector<PictureValue>& values) {
            const std::string text = FormatPicture(picture, values);
            ASSERT_EQ(At(row, column, text.size()), text) << picture;
        };
        // Negative factors are possible here, so the correction can shorten a length as well as
        // lengthen it.
        const float correction = State.BoomDiameter * State.BoomFactor;
        for (int i = 1; i <= MaxElements; ++i) {
            // An element whose length is zero has no row on the display.
            if (State.Design.ElementLength[i] == 0) continue;
            // Element 12 gives row 20 and column 1, element 13 gives row 9 and column 41. The
            // offsets 7, 19 and 29 then lead to spacing, length and diameter, at columns 48, 60
            // and 70 for the right half.
            const int row = i >= 13 ? i - 4 : i + 8, column = i >= 13 ? 41 : 1;
            expectNumbers(row, column + 7, "##.###", {State.Design.ElementSpacing[i]});
            expectNumbers(row, column + 19, "##.###", {State.Design.ElementLength[i] + correction});
            expectNumbers(row, column + 29, "#.####", {State.Design.ElementDiameter[i]});
        }
        if (State.Results.Gain != 0)
            expectNumbers(5, 30, "GAIN: ####.## dBi", {State.Results.Gain});
        if (State.Results.FrontToBack != 0)
            expectNumbers(5, 50, "F/B:  ####.## dB", {State.Results.FrontToBack});
        // The resistance decides whether the impedance is shown. The sign of the reactance picks
        // the picture, and its absolute value fills it.
        if (State.Results.ZinReal != 0) {
            expectNumbers(6, 30,
                          State.Results.ZinImag < 0 ? "Z IN: ####.## - J ####.## OHMS"
                                                    : "Z IN: ####.## + J ####.## OHMS",
                          {State.Results.ZinReal, std::fabs(State.Results.ZinImag)});
        }
        if (State.BoomDiameter != 0) {
            expectNumbers(21, 35, "BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
                          {State.BoomDiameter, State.BoomFactor});
        }
    }
}

// ---- ClearRows ----

TEST_F(MainDisplayTest, ClearRowsBlanksTheRowsInTheMainAttribute) {
    struct ClearCase {
        int First, Last;
    };
    // 9 to 8 is an empty range and must change nothing. The last two cases reach the bottom row,
    // and the very last covers the whole screen.
    const ClearCase cases[] = {{3, 5}, {7, 7}, {9, 8}, {24, 25}, {1, 25}};
    for (const ClearCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + "-" + std::to_string(c.Last));
        // The screen is filled again for each case, so rows cleared by the case before cannot pass
        // for newly cleared ones.
        for (int row = 1; row <= 25; ++row) PutText(std::string(80, 'x'), row, 1, 0x4F);
        ClearRows(c.First, c.Last);
        for (int row = 1; row <= 25; ++row) {
            const bool cleared = row >= c.First && row <= c.Last;
            EXPECT_EQ(HeadlessRow(row), cleared ? Blank() : std::string(80, 'x')) << row;
            // Rows outside the range must keep their attribute as well as their text. One cell in
            // the middle stands for the row.
            EXPECT_EQ(ScreenAttr(row, 40), cleared ? Main : 0x4F) << row;
        }
    }
}

}  // namespace
