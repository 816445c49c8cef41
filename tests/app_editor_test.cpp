// The design editor driven through the headless machine: key scripts in, the
// design and the field the cursor waits in out.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/editor.h"
#include "app/error_handler.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/number_form.h"
#include "tests/support/headless.h"
#include "tests/reference_design.h"

namespace {

// Keys that lead from TITLE to element 1's spacing (FREQUENCY, Enter).
const std::string ToReflector = "{DOWN}{DOWN}{ENTER}";

// A design of n elements, 144 MHz: positions 0.3 m apart, lengths falling by a
// centimetre per element, diameters 6 mm.
void MakeDesign(int n) {
    // Fills slots 1 to n and leaves the higher ones alone, so those are empty only if ResetState
    // ran before. Element 13 gets length 0.91 and position 3.6, element 24 gets 0.80 and 6.9;
    // expected values in EditCases rest on these formulas.
    State.Design.Frequency = 144;
    State.Design.ElementCount = static_cast<int16_t>(n);
    for (int i = 1; i <= n; ++i) {
        State.Design.ElementLength[i] = 1.04f - 0.01f * i;
        State.Design.ElementSpacing[i] = 0.3f * (i - 1);
        State.Design.ElementDiameter[i] = 0.006f;
    }
}

// The tests count on this design having 144 MHz and three elements: lengths 1.04, 0.98 and 0.92,
// positions 0, 0.4 and 0.7, diameters 0.006.
void MakeThree() {
    PutReferenceDesign();
}

// Screen row and entry column of an element field; column 0 spacing, 1 length,
// 2 diameter.
struct Cell {
    // Row and column count from 1, as CursorRow and CursorColumn do, while the text from
    // HeadlessRow is indexed from 0: column 20 of a row is index 19 of its string.
    int Row;
    int Column;
};
// Elements 1 to 12 stand on rows 9 to 20 of the left half, 13 to 24 on the same rows 40 columns
// further right. Element 14 with field 2 gives row 14 - 4 = 10 and column 30 + 40 = 70. The field
// must be 0, 1 or 2, as it indexes the array unchecked.
Cell ElementCell(int element, int field) {
    const int leftColumns[] = {8, 20, 30};
    if (element > 12) return {element - 4, leftColumns[field] + 40};
    return {element + 8, leftColumns[field]};
}
// Where the editor's four heading fields begin. Some tests below write the first cell of the
// reflector or driver as plain numbers (row 9 or 10, column 8), so a change of layout has to be
// made there too.
const Cell TitleCell{2, 9}, SourceCell{2, 60}, CommentsCell{4, 12}, FrequencyCell{5, 13};

// Gives each test a fresh headless machine and a reset global State. The design lives in State and
// not in the fixture, so a test changes it directly, before or between runs of the editor.
class EditorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
    }
    void TearDown() override { HeadlessStop(); }

    // Runs the editor on the script; returns what HeadlessRun returns (-1 when
    // the editor still waits in a field).
    int RunEditor(const std::string& keys) {
        // The keys are queued before the editor starts. Each call starts it anew at TITLE while
        // State keeps what the run before left, and tests with several runs build on that. A
        // result of 0 is expected after End but also after a move that ends in an error, so the
        // error tests read the status line as well.
        HeadlessKeys(keys);
        return HeadlessRun([] { EditDesign(); });
    }

    // Callers compare from index 4, which is column 5 of the row.
    static std::string Status() { return HeadlessRow(25); }
};

// One row of the move table: from a design of the given size, the keys must bring the cursor to
// the expected cell.
struct MoveCase {
    const char* Name;
    // Goes to MakeDesign whatever its value, so 3 means the generated design here and not the
    // reference design as in EditCase. 0 gives a design with a frequency but no elements.
    int Elements;
    const char* Keys;
    Cell Expected;
};

// Test names instead of bytes in failure reports.
void PrintTo(const MoveCase& c, std::ostream* os) {
    *os << c.Name;
}

// Every key script starts at TITLE and ends waiting in the field the move
// should reach; none of them changes an element.
const MoveCase MoveCases[] = {
    {"TitleEnterSource", 3, "{ENTER}", SourceCell},
    {"TitleRightSource", 3, "{RIGHT}", SourceCell},
    {"TitleDownComments", 3, "{DOWN}", CommentsCell},
    {"TitleUpLastElementSpacing", 3, "{UP}", ElementCell(3, 0)},
    {"TitleLeftLastElementDiameter", 3, "{LEFT}", ElementCell(3, 2)},
    {"TitleUpWithThirteenGoesToTwelve", 13, "{UP}", ElementCell(12, 0)},
    {"TitleLeftWithFourteenRightHalf", 14, "{LEFT}", ElementCell(14, 2)},
    {"SourceUpLastElementLength", 3, "{RIGHT}{UP}", ElementCell(3, 1)},
    {"SourceLeftTitle", 3, "{RIGHT}{LEFT}", TitleCell},
    {"SourceDownComments", 3, "{RIGHT}{DOWN}", CommentsCell},
    {"CommentsUpTitle", 3, "{DOWN}{UP}", TitleCell},
    {"CommentsLeftSource", 3, "{DOWN}{LEFT}", SourceCell},
    {"CommentsRightFrequency", 3, "{DOWN}{RIGHT}", FrequencyCell},
    {"FrequencyUpComments", 3, "{DOWN}{DOWN}{UP}", CommentsCell},
    {"FrequencyLeftComments", 3, "{DOWN}{DOWN}{LEFT}", CommentsCell},
    {"FrequencyEnterReflector", 3, "{DOWN}{DOWN}{ENTER}", ElementCell(1, 0)},
    {"FrequencyEnterNoElementsTitle", 0, "{DOWN}{DOWN}{ENTER}", TitleCell},
    {"ReflectorSpacingUpFrequency", 3, "{DOWN}{DOWN}{ENTER}{UP}", FrequencyCell},
    {"ReflectorLengthUpFrequency", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}{UP}", FrequencyCell},
    {"ReflectorSpacingLeftFrequency", 3, "{DOWN}{DOWN}{ENTER}{LEFT}", FrequencyCell},
    {"SpacingEnterLength", 3, "{DOWN}{DOWN}{ENTER}{ENTER}", ElementCell(1, 1)},
    {"LengthEnterDiameter", 3, "{DOWN}{DOWN}{ENTER}{ENTER}{ENTER}", ElementCell(1, 2)},
    {"DiameterEnterNextSpacing", 3, "{DOWN}{DOWN}{ENTER}{ENTER}{ENTER}{ENTER}", ElementCell(2, 0)},
    {"LengthLeftSpacing", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}{LEFT}", ElementCell(1, 0)},
    {"DiameterLeftLength", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{LEFT}", ElementCell(1, 1)},
    {"DriverSpacingLeftReflectorDiameter", 3, "{DOWN}{DOWN}{ENTER}{DOWN}{LEFT}", ElementCell(1, 2)},
    {"SpacingDownNext", 3, "{DOWN}{DOWN}{ENTER}{DOWN}", ElementCell(2, 0)},
    {"LastSpacingDownTitle", 3, "{UP}{DOWN}", TitleCell},
    {"LastDiameterDownTitle", 3, "{LEFT}{DOWN}", TitleCell},
    {"LastDiameterEnterTitle", 3, "{LEFT}{ENTER}", TitleCell},
    {"LastDiameterRightTitle", 3, "{LEFT}{RIGHT}", TitleCell},
    {"DiameterRightNextLine", 3, "{DOWN}{DOWN}{ENTER}{DOWN}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(3, 0)},
    {"SpacingUpPrevious", 3, "{UP}{UP}", ElementCell(2, 0)},
    {"TwelveDiameterEnterTitle", 12, "{LEFT}{ENTER}", TitleCell},
    {"TwelveDiameterEnterThirteen", 13, "{UP}{RIGHT}{RIGHT}{ENTER}", ElementCell(13, 0)},
    {"TwelveDiameterFilledThirteen", 13, "{UP}{RIGHT}{RIGHT}0.0060", ElementCell(13, 0)},
    {"DiameterRightToRightHalf", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(13, 0)},
    {"DiameterRightWithoutRightHalf", 14, "{DOWN}{DOWN}{ENTER}{DOWN}{DOWN}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(4, 0)},
    {"RightSpacingUpFromTopToTwelve", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{UP}",
     ElementCell(12, 0)},
    {"RightLengthUpFromTopToTwelve", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{UP}",
     ElementCell(12, 1)},
    {"RightDiameterUpFromTopToTwelve", 14, "{LEFT}{UP}{UP}", ElementCell(12, 2)},
    {"RightSpacingUpPrevious", 14, "{LEFT}{LEFT}{LEFT}{UP}", ElementCell(13, 0)},
    {"RightSpacingLeftLeftDiameter", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{LEFT}",
     ElementCell(1, 2)},
    {"RightSpacingDownLastTitle", 14, "{LEFT}{LEFT}{LEFT}{DOWN}", TitleCell},
    {"RightSpacingDownNext", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{DOWN}",
     ElementCell(14, 0)},
    {"RightDiameterEnterNextRight", 14, "{LEFT}{UP}{ENTER}", ElementCell(14, 0)},
    {"RightDiameterEnterLastTitle", 14, "{LEFT}{ENTER}", TitleCell},
    {"RightDiameterRightNextLeftLine", 14, "{LEFT}{UP}{RIGHT}", ElementCell(2, 0)},
    {"RightDiameterLeftLength", 14, "{LEFT}{LEFT}", ElementCell(14, 1)},
    {"LeftSpacingLeftAboveRightHalf", 14, "{DOWN}{DOWN}{ENTER}{DOWN}{DOWN}{LEFT}",
     ElementCell(14, 2)},
    {"LeftSpacingLeftAboveNoRightHalf", 14, "{DOWN}{DOWN}{ENTER}{DOWN}{DOWN}{DOWN}{LEFT}",
     ElementCell(3, 2)},
    // The rows of the table not reached above, and the fields filled up.
    {"TitleFilledSource", 3, "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT", SourceCell},
    {"SourceEnterComments", 3, "{RIGHT}{ENTER}", CommentsCell},
    {"SourceRightComments", 3, "{RIGHT}{RIGHT}", CommentsCell},
    {"SourceFilledComments", 3, "{RIGHT}SSSSSSSSSSSSSSSSSSSS", CommentsCell},
    {"CommentsEnterFrequency", 3, "{DOWN}{ENTER}", FrequencyCell},
    {"CommentsFilledFrequency", 3,
     "{DOWN}CCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCCC", FrequencyCell},
    {"FrequencyDownReflector", 3, "{DOWN}{DOWN}{DOWN}", ElementCell(1, 0)},
    {"FrequencyRightReflector", 3, "{DOWN}{DOWN}{RIGHT}", ElementCell(1, 0)},
    {"FrequencyFilledReflector", 3, "{DOWN}{DOWN}0144.000", ElementCell(1, 0)},
    {"SpacingRightLength", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}", ElementCell(1, 1)},
    {"LengthDownNext", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}{DOWN}", ElementCell(2, 1)},
    {"LastLengthDownTitle", 3, "{RIGHT}{UP}{DOWN}", TitleCell},
    {"DiameterUpPrevious", 3, "{LEFT}{UP}", ElementCell(2, 2)},
    {"DiameterFilledNextSpacing", 3, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}0.0060", ElementCell(2, 0)},
    {"LastDiameterFilledTitle", 3, "{LEFT}0.0060", TitleCell},
    {"RightSpacingRightLength", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(13, 1)},
    {"RightLengthEnterDiameter", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{ENTER}",
     ElementCell(13, 2)},
    {"RightLengthRightDiameter", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}",
     ElementCell(13, 2)},
    {"RightLengthLeftSpacing", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{LEFT}",
     ElementCell(13, 0)},
    {"RightLengthDownNext", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{DOWN}",
     ElementCell(14, 1)},
    {"RightDiameterDownNext", 14, "{LEFT}{UP}{DOWN}", ElementCell(14, 2)},
    {"RightDiameterFilledNextLeftLine", 14, "{LEFT}{UP}0.0060", ElementCell(2, 0)},
    // A filled-up right diameter moves to the next line's left spacing; whether
    // that line exists depends on the line, not on the last element.
    {"RightDiameterFilledLastNextLeftLine", 14, "{LEFT}0.0060", ElementCell(3, 0)},
    {"RightDiameterFilledBottomTitle", 24, "{LEFT}0.0060", TitleCell},
    {"EscKeepsField", 3, "{UP}{ESC}", ElementCell(3, 0)},
    {"InsOnTitleNothing", 3, "{INS}{DEL}", TitleCell},
    {"DelOnFrequencyNothing", 3, "{DOWN}{DOWN}{DEL}", FrequencyCell},
};

// Joins the fixture with the parameter interface, so that one test body has both RunEditor and
// GetParam.
class EditorMoveTest : public EditorTest, public ::testing::WithParamInterface<MoveCase> {};

// Checks two things for each row: where the cursor ends, and that moving through the fields, or
// filling them with the value they already hold, leaves the elements as they were.
TEST_P(EditorMoveTest, ReachesField) {
    const MoveCase& c = GetParam();
    MakeDesign(c.Elements);
    // A full copy taken after the design is made and before the editor runs, so the comparison
    // below sees changes made by the editor alone.
    DesignState before = State;
    EXPECT_EQ(RunEditor(c.Keys), -1) << "the editor should still wait in a field";
    EXPECT_EQ(CursorRow(), c.Expected.Row);
    EXPECT_EQ(CursorColumn(), c.Expected.Column);
    EXPECT_EQ(State.Design.ElementCount, before.Design.ElementCount);
    // Runs over the unused slots as well, so a stray write above the count is caught too. Slot 0
    // is left out because elements count from 1.
    for (int i = 1; i <= MaxElements; ++i) {
        EXPECT_EQ(State.Design.ElementLength[i], before.Design.ElementLength[i]) << "element " << i;
        // Compares exactly on purpose: a field that is passed over must keep its stored float and
        // not take back its displayed text. Element 4 lies at 0.3f * 3, which is one float step
        // above 0.9f, so reading back 0.900 would already show here.
        EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]) << "element " << i;
        EXPECT_EQ(State.Design.ElementDiameter[i], before.Design.ElementDiameter[i]) << "element " << i;
    }
}

// The Name of a row becomes part of the test's name. GoogleTest accepts only letters, digits and
// underscores there and needs each name to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Moves, EditorMoveTest, ::testing::ValuesIn(MoveCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// What a script should leave: the element count, the cursor, beeps, and one
// element's values checked.
struct EditCase {
    const char* Name;
    int Elements;  // 3 is the reference design
    const char* Keys;
    int ExpectedCount;
    Cell ExpectedCursor;
    // A refusal sounds two beeps, so the rows expect 2 where one input is refused and 0 where the
    // input is taken.
    int ExpectedBeeps;
    // May lie above ExpectedCount: after Del on element 4 of 4 the row checks slot 4 for zeros,
    // which shows that the slot was cleared and not just left out of the count.
    int CheckElement;
    // Length comes before spacing here, while the screen and the key scripts have spacing first.
    // Swapped numbers in a row would still compile.
    float Length, Spacing, Diameter;
};

// Test names instead of bytes in failure reports.
void PrintTo(const EditCase& c, std::ostream* os) {
    *os << c.Name;
}

// The element keys lead from TITLE backwards: Up reaches the last element's spacing, Left its
// diameter. In DelMiddleElementShiftsDown two Ups reach element 3 of 4; Del then moves element 4
// (length 1.00, position 0.9) down into slot 3. With more than 12 elements Up from TITLE stops at
// element 12, so rows for the right half come in by Left or from the reflector.
const EditCase EditCases[] = {
    // Del on the last element: the new last element becomes current.
    {"DelLastElement", 4, "{UP}{DEL}", 3, ElementCell(3, 0), 0, 4, 0, 0, 0},
    {"DelMiddleElementShiftsDown", 4, "{UP}{UP}{DEL}", 3, ElementCell(3, 0), 0, 3, 1.00f, 0.9f,
     0.006f},
    {"DelReflectorRefused", 3, "{DOWN}{DOWN}{ENTER}{DEL}", 3, ElementCell(1, 0), 2, 1, 1.04f, 0,
     0.006f},
    {"DelDriverRefused", 3, "{DOWN}{DOWN}{ENTER}{DOWN}{DEL}", 3, ElementCell(2, 0), 2, 2, 0.98f,
     0.4f, 0.006f},
    {"DelRightHalf", 14, "{LEFT}{LEFT}{LEFT}{DEL}", 13, ElementCell(13, 0), 0, 14, 0, 0, 0},
    {"DelThirteenOfThirteenGoesLeft", 13, "{LEFT}{LEFT}{LEFT}{DEL}", 12, ElementCell(12, 0), 0, 13,
     0, 0, 0},
    // Ins after the reflector: a new driven element at 0 length.
    {"InsAfterReflectorAtZero", 3, "{DOWN}{DOWN}{ENTER}{INS}", 4, ElementCell(2, 0), 0, 3, 0.98f,
     0.4f, 0.006f},
    {"InsAfterLast", 3, "{UP}{INS}", 4, ElementCell(4, 0), 0, 4, 0, 0, 0},
    {"InsIntoRightHalf", 13, "{LEFT}{LEFT}{LEFT}{INS}", 14, ElementCell(14, 0), 0, 13, 0.91f, 3.6f,
     0.006f},
    {"InsTwelveToThirteen", 12, "{UP}{INS}", 13, ElementCell(13, 0), 0, 13, 0, 0, 0},
    {"InsRefusedAtTwentyFour", 24, "{UP}{INS}", 24, ElementCell(12, 0), 2, 24, 0.8f, 6.9f, 0.006f},
    // An element typed to length 0 is not complete.
    {"InsRefusedLengthZero", 3, "{UP}{RIGHT}0{INS}", 3, ElementCell(3, 1), 2, 3, 0, 0.7f, 0.006f},
    // Equal positions are accepted, a smaller one is refused.
    {"SpacingEqualAccepted", 3, "{UP}.4{ENTER}", 3, ElementCell(3, 1), 0, 3, 0.92f, 0.4f, 0.006f},
    {"SpacingSmallerRefused", 3, "{UP}.399{ENTER}", 3, ElementCell(3, 0), 2, 3, 0.92f, 0.7f,
     0.006f},
    {"SpacingBeyondNextRefused", 3, "{UP}{UP}.71{ENTER}", 3, ElementCell(2, 0), 2, 2, 0.98f, 0.4f,
     0.006f},
    {"ReflectorOnlyUpToDriver", 3, "{DOWN}{DOWN}{ENTER}.41{ENTER}", 3, ElementCell(1, 0), 2, 1,
     1.04f, 0, 0.006f},
    {"ReflectorMayMoveUpToDriver", 3, "{DOWN}{DOWN}{ENTER}.4{ENTER}", 3, ElementCell(1, 1), 0, 1,
     1.04f, 0.4f, 0.006f},
    {"LastMayGoTo100", 3, "{UP}99.99{ENTER}", 3, ElementCell(3, 1), 0, 3, 0.92f, 99.99f, 0.006f},
    {"LengthOver100Refused", 3, "{UP}{RIGHT}100.1{ENTER}", 3, ElementCell(3, 1), 2, 3, 0.92f, 0.7f,
     0.006f},
    {"DiameterTyped", 3, "{LEFT}.0125{ENTER}", 3, TitleCell, 0, 3, 0.92f, 0.7f, 0.0125f},
    // The left length stays on itself when filled up.
    {"LeftLengthFilledStays", 3, "{UP}{RIGHT}12.345", 3, ElementCell(3, 1), 0, 3, 12.345f, 0.7f,
     0.006f},
    {"SpacingFilledMovesOn", 3, "{UP}12.345", 3, ElementCell(3, 1), 0, 3, 0.92f, 12.345f, 0.006f},
    // In the right half the length moves on when filled up.
    {"RightSpacingFilledMovesOn", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}03.700", 14,
     ElementCell(13, 1), 0, 13, 0.91f, 3.7f, 0.006f},
    {"RightLengthFilledMovesOn", 14, "{DOWN}{DOWN}{ENTER}{RIGHT}{RIGHT}{RIGHT}{RIGHT}12.345", 14,
     ElementCell(13, 2), 0, 13, 12.345f, 3.6f, 0.006f},
    {"EscRestoresValue", 3, "{UP}{RIGHT}2.5{ESC}", 3, ElementCell(3, 1), 0, 3, 0.92f, 0.7f, 0.006f},
    // Ins on FREQUENCY when elements exist changes nothing.
    {"InsOnFrequencyWithElements", 3, "{DOWN}{DOWN}{INS}", 3, FrequencyCell, 0, 1, 1.04f, 0,
     0.006f},
    {"FrequencyOutOfRange", 3, "{DOWN}{DOWN}1401{ENTER}", 3, FrequencyCell, 2, 1, 1.04f, 0, 0.006f},
    // The element Ins has just made: Del takes it away again, Esc moves on
    // from its spacing (0, below its neighbour's), an arrow is refused.
    {"InsThenDelRemovesIt", 3, "{UP}{INS}{DEL}", 3, ElementCell(3, 0), 0, 3, 0.92f, 0.7f, 0.006f},
    {"InsThenEscMovesOn", 3, "{UP}{INS}{ESC}", 4, ElementCell(4, 1), 0, 4, 0, 0, 0},
    {"InsThenDownRefused", 3, "{UP}{INS}{DOWN}", 4, ElementCell(4, 0), 2, 4, 0, 0, 0},
};

class EditorEditTest : public EditorTest, public ::testing::WithParamInterface<EditCase> {};

// Runs one script and then checks the count, the cursor, the beeps, one element and the slots
// above the count. The editor must still be waiting in a field, so none of the rows can use End.
TEST_P(EditorEditTest, LeavesDesign) {
    const EditCase& c = GetParam();
    // The reference design has uneven positions (0, 0.4, 0.7), which the range cases need: .399
    // for element 3 is just below its neighbour, .71 for element 2 just above.
    if (c.Elements == 3) {
        MakeThree();
    } else {
        MakeDesign(c.Elements);
    }
    // Cleared right before the run, so that the beep count belongs to the script alone.
    HeadlessClearSounds();
    EXPECT_EQ(RunEditor(c.Keys), -1);
    EXPECT_EQ(State.Design.ElementCount, c.ExpectedCount);
    EXPECT_EQ(CursorRow(), c.ExpectedCursor.Row);
    EXPECT_EQ(CursorColumn(), c.ExpectedCursor.Column);
    EXPECT_EQ(HeadlessBeepCount(), c.ExpectedBeeps);
    const int e = c.CheckElement;
    // Compares with GoogleTest's float tolerance and not exactly, because the generated lengths
    // are computed: 1.04f - 0.01f * 13 need not give the same last bits as the literal 0.91f.
    EXPECT_FLOAT_EQ(State.Design.ElementLength[e], c.Length);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[e], c.Spacing);
    EXPECT_FLOAT_EQ(State.Design.ElementDiameter[e], c.Diameter);
    // Slots above the count stay empty.
    for (int i = State.Design.ElementCount + 1; i <= MaxElements; ++i) {
        // Exact zeros are expected here. After Del the old last slot must have been emptied, or a
        // later insert or a longer count could bring old values back.
        EXPECT_EQ(State.Design.ElementLength[i], 0) << "element " << i;
        EXPECT_EQ(State.Design.ElementSpacing[i], 0) << "element " << i;
        EXPECT_EQ(State.Design.ElementDiameter[i], 0) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Edits, EditorEditTest, ::testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Leaving the editor without a single change still drops the results and the match, both in State
// and on the screen.
TEST_F(EditorTest, EndAtOnceClearsResultsAndMatch) {
    MakeThree();
    // Values other than zero are put in first, since after ResetState the checks below could pass
    // without the editor doing anything.
    State.Results.Gain = 7.5f;
    State.Results.FrontToBack = 12;
    State.Results.ZinReal = 34;
    State.Results.ZinImag = -16;
    State.MatchType = "GAMMA";
    EXPECT_EQ(RunEditor("{END}"), 0);
    EXPECT_EQ(State.Results.Gain, 0);
    EXPECT_EQ(State.Results.FrontToBack, 0);
    EXPECT_EQ(State.Results.ZinReal, 0);
    EXPECT_EQ(State.Results.ZinImag, 0);
    EXPECT_EQ(State.MatchType, "");
    // The labels must be gone as well as the numbers: the gain on row 5, the impedance on row 6
    // and the match on row 22.
    EXPECT_EQ(HeadlessRow(5).find("GAIN"), std::string::npos);
    EXPECT_EQ(HeadlessRow(6).find("Z IN"), std::string::npos);
    EXPECT_EQ(HeadlessRow(22).find("MATCH"), std::string::npos);
}

// Typed commas and quotation marks must reach the title unchanged. The first three Enters store a
// text each and move on; the fourth is refused, so the cursor stays on FREQUENCY.
TEST_F(EditorTest, TextFieldsTakeTypedText) {
    EXPECT_EQ(RunEditor("Six over 2, \"quoted\"{ENTER}G4ABC{ENTER}Notes{ENTER}{ENTER}"), -1);
    // Enter on FREQUENCY of a new design: 0 is outside 1..1400.
    EXPECT_EQ(State.Design.Title, "Six over 2, \"quoted\"");
    EXPECT_EQ(State.Design.Source, "G4ABC");
    EXPECT_EQ(State.Design.Comments, "Notes");
    EXPECT_EQ(CursorRow(), FrequencyCell.Row);
    EXPECT_EQ(CursorColumn(), FrequencyCell.Column);
}

// Stored texts may be longer than their fields. Three Enters pass TITLE, SOURCE and COMMENTS
// without typing, and the full 45 and 70 characters must survive, not a part cut to the field.
TEST_F(EditorTest, LongTextFromFileKeptWhenPassedOver) {
    const std::string title(45, 'T');
    const std::string comments = std::string(70, 'C');
    State.Design.Title = title;
    State.Design.Comments = comments;
    EXPECT_EQ(RunEditor("{ENTER}{ENTER}{ENTER}"), -1);
    EXPECT_EQ(State.Design.Title, title);
    EXPECT_EQ(State.Design.Comments, comments);
    EXPECT_EQ(CursorRow(), FrequencyCell.Row);
    // Typing replaces it.
    EXPECT_EQ(RunEditor("Short{ENTER}"), -1);
    EXPECT_EQ(State.Design.Title, "Short");
}

// An empty script stops the editor at its first field, so this is the hint shown before any key.
TEST_F(EditorTest, HintOnStatusLine) {
    EXPECT_EQ(RunEditor(""), -1);
    const std::string hint = " USE THE ARROW KEYS TO MOVE , THE HOME KEY GIVES MORE HELP ";
    EXPECT_EQ(Status().substr(4, hint.size()), hint);
}

TEST_F(EditorTest, OutOfRangeFrequencyKeepsOldValue) {
    // The refusal beeps twice and the field opens again with the old value.
    MakeThree();
    HeadlessClearSounds();
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}2000{ENTER}"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_FLOAT_EQ(State.Design.Frequency, 144);
    // Row 5 has to show the kept value again and not the refused 2000.
    EXPECT_NE(HeadlessRow(5).find("144.000"), std::string::npos);
}

// A frequency never filled in (0, below its range) does not hold the user:
// Esc moves on, End leaves the editor, both without a refusal.
TEST_F(EditorTest, EscAndEndLeaveAFieldNeverFilledIn) {
    // Cleared once for the three runs that follow, so the count of 2 further down stands for one
    // refusal among them.
    HeadlessClearSounds();
    // The design has no elements, so moving on from FREQUENCY leads back to TITLE and not to a
    // reflector.
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{ESC}"), -1);
    EXPECT_EQ(CursorRow(), TitleCell.Row);
    EXPECT_EQ(CursorColumn(), TitleCell.Column);
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{END}"), 0);
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{DOWN}{END}"), 0);  // refused once, then End
    EXPECT_EQ(HeadlessBeepCount(), 2);
    // Neither Esc, End nor the refused Down may have put a number into the empty field.
    EXPECT_EQ(State.Design.Frequency, 0);
    // A frequency in range: Esc stays in the field as before.
    State.Design.Frequency = 144;
    // The design is still empty, so the frequency alone makes the difference: at 0 Esc moved to
    // TITLE, at 144 the cursor stays.
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{ESC}"), -1);
    EXPECT_EQ(CursorRow(), FrequencyCell.Row);
    EXPECT_EQ(CursorColumn(), FrequencyCell.Column);
}

// Left from TITLE leads to the last element's diameter, which does not exist at a count of 0. The
// run then ends with an error on the status line instead of waiting in a field.
TEST_F(EditorTest, EmptyDesignLeftFromTitleIsInvalid) {
    EXPECT_EQ(RunEditor("{LEFT}"), 0);
    EXPECT_EQ(Status().substr(4, 6), "ERROR ");
    EXPECT_EQ(State.Design.ElementCount, 0);
}

// The same for Up from SOURCE, which leads to the last element's length.
TEST_F(EditorTest, EmptyDesignUpFromSourceIsInvalid) {
    EXPECT_EQ(RunEditor("{RIGHT}{UP}"), 0);
    EXPECT_EQ(Status().substr(4, 6), "ERROR ");
}

// Up from TITLE leads to the last element's spacing, but unlike Left it has somewhere to go in an
// empty design: FREQUENCY.
TEST_F(EditorTest, EmptyDesignUpFromTitleGoesToFrequency) {
    EXPECT_EQ(RunEditor("{UP}"), -1);
    EXPECT_EQ(CursorRow(), FrequencyCell.Row);
    EXPECT_EQ(CursorColumn(), FrequencyCell.Column);
}

// Ins does two things here: it takes the typed 144 as Enter would, and it makes element 1 with the
// cursor in its spacing. Once elements exist, Ins on this field changes nothing, as EditCases
// shows.
TEST_F(EditorTest, InsOnFrequencyStartsReflector) {
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}144{INS}"), -1);
    EXPECT_FLOAT_EQ(State.Design.Frequency, 144);
    EXPECT_EQ(State.Design.ElementCount, 1);
    EXPECT_EQ(HeadlessRow(9).substr(0, 3), "REF");
    // The attribute holds the background in the upper four bits and the foreground in the lower
    // four; the new label must have the main colours.
    EXPECT_EQ(ScreenAttr(9, 1), State.MainBack * 16 + State.MainFore);
    EXPECT_EQ(CursorRow(), 9);
    EXPECT_EQ(CursorColumn(), 8);
}

// Without a driver the reflector has no room to move, so .1 is refused and the position stays 0.
// With a driver at 0.4 it may go up to 0.4, as ReflectorMayMoveUpToDriver shows.
TEST_F(EditorTest, LoneReflectorOnlyAtZero) {
    HeadlessClearSounds();
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}144{INS}.1{ENTER}"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(State.Design.ElementSpacing[1], 0);
    EXPECT_EQ(CursorRow(), 9);
    EXPECT_EQ(CursorColumn(), 8);
}

TEST_F(EditorTest, InsertNeedsCompleteElement) {
    // Reflector at 0 with no length yet: refused; with length and diameter: accepted.
    HeadlessClearSounds();
    // The typed 0 is a valid position, but the length is still 0, so the second Ins is refused and
    // the count stays at 1.
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}144{INS}0{INS}"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(State.Design.ElementCount, 1);
    // Continues with the reflector the first run left in State. The typed .006 must be taken
    // before the element is judged, because it is the last value missing when Ins is pressed.
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{ENTER}{RIGHT}1.04{ENTER}.006{INS}"), -1);
    EXPECT_EQ(State.Design.ElementCount, 2);
    EXPECT_EQ(HeadlessRow(10).substr(0, 3), "DRV");
    EXPECT_EQ(CursorRow(), 10);
    EXPECT_EQ(CursorColumn(), 8);
}

// Length and diameter are filled in here, so it is the position 0 that makes the element
// incomplete. The reflector is exempt: Ins after it at 0 is accepted in InsAfterReflectorAtZero.
TEST_F(EditorTest, InsertRefusedOnDirectorAtZero) {
    // All three elements at position 0: element 3 is not complete.
    MakeThree();
    State.Design.ElementSpacing[2] = 0;
    State.Design.ElementSpacing[3] = 0;
    HeadlessClearSounds();
    EXPECT_EQ(RunEditor("{UP}{RIGHT}{INS}"), -1);
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_EQ(HeadlessBeepCount(), 2);
}

// Ins on the driver puts the new element into slot 3, and the old element 3 moves up to slot 4
// with its values.
TEST_F(EditorTest, InsertLabelsDirectorRows) {
    MakeThree();
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{ENTER}{DOWN}{INS}"), -1);
    EXPECT_EQ(State.Design.ElementCount, 4);
    // The new element 3 is labelled D1 although its length is 0.
    EXPECT_EQ(HeadlessRow(11).substr(0, 2), "D1");
    EXPECT_FLOAT_EQ(State.Design.ElementLength[4], 0.92f);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[4], 0.7f);
}

// Follows an inserted element through its three fields. It lies between the driver at 0.4 and the
// old element 3 at 0.7, now element 4, and that pair limits its position.
TEST_F(EditorTest, InsertedElementBetweenNeighbours) {
    MakeThree();
    HeadlessClearSounds();
    // .8 lies beyond the next element and is refused; .55 is taken.
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}{ENTER}{DOWN}{INS}.8{ENTER}.55{ENTER}.95{ENTER}.006{ENTER}"),
              -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(State.Design.ElementCount, 4);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[3], 0.55f);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[3], 0.95f);
    // Enter on the new element's diameter goes on to the element after it, number 4 on row 12.
    EXPECT_EQ(CursorRow(), ElementCell(4, 0).Row);
}

// Three Lefts from TITLE reach the spacing of element 13, and Ins makes element 14. Directors are
// numbered from element 3, so its label is D12; it begins at column 41, index 40 of the row.
TEST_F(EditorTest, InsertLabelsRightHalf) {
    MakeDesign(13);
    EXPECT_EQ(RunEditor("{LEFT}{LEFT}{LEFT}{INS}"), -1);
    EXPECT_EQ(HeadlessRow(10).substr(40, 3), "D12");
}

// The correction is factor times boom diameter, 0.5 * 0.05 = 0.025. The user types and sees the
// corrected length 1.500, while the design stores 1.475.
TEST_F(EditorTest, BoomCorrectionTakenOffEnteredLength) {
    MakeThree();
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(RunEditor("{UP}{RIGHT}1.5{ENTER}"), -1);
    EXPECT_NEAR(State.Design.ElementLength[3], 1.475, 1e-6);
    EXPECT_EQ(HeadlessRow(11).substr(19, 6), " 1.500");
    // Passing over a length field keeps the stored length exactly.
    const float stored = State.Design.ElementLength[3];
    // Goes through the lengths of elements 3 and 2 without typing. Taking the correction off the
    // displayed figure again could change the last bits, so the checks below are exact.
    EXPECT_EQ(RunEditor("{UP}{RIGHT}{ENTER}{LEFT}{UP}{ENTER}"), -1);
    EXPECT_EQ(State.Design.ElementLength[3], stored);
    EXPECT_EQ(State.Design.ElementLength[2], 0.98f);
}

// The other direction: the stored 0.92 is shown as 0.92 + 0.025 = 0.945.
TEST_F(EditorTest, LengthFieldShowsCorrectedLength) {
    MakeThree();
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(RunEditor("{UP}{RIGHT}"), -1);
    EXPECT_EQ(HeadlessRow(11).substr(19, 6), " 0.945");
}

// Typing the value the field already has is no change of frequency, so the correction stays and
// the reflector shows 1.04 + 0.025 = 1.065.
TEST_F(EditorTest, SameFrequencyKeepsBoomCorrection) {
    MakeThree();
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}144{ENTER}{RIGHT}"), -1);
    EXPECT_FLOAT_EQ(State.BoomDiameter, 0.05f);
    EXPECT_EQ(HeadlessRow(9).substr(19, 6), " 1.065");
}

// A different frequency sets the boom diameter to 0. The BOOM text leaves row 21 and the
// reflector's field shows its stored 1.040.
TEST_F(EditorTest, NewFrequencySwitchesBoomCorrectionOff) {
    MakeThree();
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}145{ENTER}{RIGHT}"), -1);
    EXPECT_FLOAT_EQ(State.Design.Frequency, 145);
    EXPECT_EQ(State.BoomDiameter, 0);
    EXPECT_EQ(HeadlessRow(21).find("BOOM"), std::string::npos);
    EXPECT_EQ(HeadlessRow(9).substr(19, 6), " 1.040");
}

// With the boom diameter at 0 the product is 0, so the typed 1.5 is stored unchanged. The factor
// itself keeps its 0.5.
TEST_F(EditorTest, LengthAfterFrequencyChangeStoredAsTyped) {
    MakeThree();
    State.BoomDiameter = 0.05f;
    State.BoomFactor = 0.5f;
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}145{ENTER}{RIGHT}1.5{ENTER}"), -1);
    EXPECT_EQ(State.Design.ElementLength[1], 1.5f);
    EXPECT_FLOAT_EQ(State.BoomFactor, 0.5f);
}

// Enters a complete design from nothing in one run. Ins on a filled diameter stores it and opens
// the next element, and End has to store the last .006 before it leaves the editor.
TEST_F(EditorTest, TypesReferenceDesign) {
    EXPECT_EQ(RunEditor("{DOWN}{DOWN}144{INS}0{ENTER}1.04{ENTER}.006{INS}"
                        ".4{ENTER}.98{ENTER}.006{INS}.7{ENTER}.92{ENTER}.006{END}"),
              0);
    EXPECT_EQ(State.Design.ElementCount, 3);
    const float lengths[] = {1.04f, 0.98f, 0.92f};
    const float spacings[] = {0, 0.4f, 0.7f};
    for (int i = 1; i <= 3; ++i) {
        // The expected values count from 0 and the design's elements from 1, hence i - 1.
        EXPECT_FLOAT_EQ(State.Design.ElementLength[i], lengths[i - 1]);
        EXPECT_FLOAT_EQ(State.Design.ElementSpacing[i], spacings[i - 1]);
        EXPECT_FLOAT_EQ(State.Design.ElementDiameter[i], 0.006f);
    }
}

// The open window waits for a key, so the run ends with -1 while the window is still on the screen
// and its text can be read.
TEST_F(EditorTest, HelpWindowAndBack) {
    MakeThree();
    EXPECT_EQ(RunEditor("{UP}{HOME}"), -1);
    EXPECT_NE(HeadlessRow(4).find("[EDIT WINDOW HELP]"), std::string::npos);
    EXPECT_EQ(HeadlessRow(7).substr(24, 31), " KEY FUNCTIONS IN EDIT:        ");
    EXPECT_EQ(HeadlessRow(16).substr(24, 31), "  DEL - DELETE CURRENT ELEMENT ");
    EXPECT_EQ(HeadlessRow(18).substr(24, 31), "  HIT ANY KEY TO CONTINUE      ");
    // The line asking for a key is in reverse: the main foreground colour becomes the background,
    // with 0 as foreground. The other lines use the pop-up colours.
    EXPECT_EQ(ScreenAttr(18, 25), State.MainFore * 16);
    EXPECT_EQ(ScreenAttr(9, 25), State.PopBack * 16 + State.PopFore);
}

TEST_F(EditorTest, HelpWindowClosesOnAnyKey) {
    MakeThree();
    // Any key closes it; the same field opens again.
    EXPECT_EQ(RunEditor("{UP}{HOME}x"), -1);
    EXPECT_EQ(HeadlessRow(7).find("KEY FUNCTIONS"), std::string::npos);
    EXPECT_EQ(CursorRow(), ElementCell(3, 0).Row);
    EXPECT_EQ(CursorColumn(), ElementCell(3, 0).Column);
}

TEST_F(EditorTest, NeighboursOutOfOrderDoNotHoldTheField) {
    // Element 3 lies between 0.5 and 0.4: no value fits. A typed value is
    // refused, the old one kept, and the keys still move on and end.
    MakeDesign(4);
    // The positions become 0, 0.5, 0.3 and 0.4. MakeDesign gives them in rising order, and the
    // editor would refuse to make this order itself.
    State.Design.ElementSpacing[2] = 0.5f;
    State.Design.ElementSpacing[3] = 0.3f;
    State.Design.ElementSpacing[4] = 0.4f;
    HeadlessClearSounds();
    EXPECT_EQ(RunEditor("{UP}{UP}.45{ENTER}"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(State.Design.ElementSpacing[3], 0.3f);
    EXPECT_EQ(CursorRow(), ElementCell(3, 0).Row);
    // Right, Left and Up leave the spacing field without typing. The old 0.3 breaks the range, yet
    // it must not be refused, or the user could not get to the element that needs changing.
    EXPECT_EQ(RunEditor("{UP}{UP}{RIGHT}{LEFT}{UP}"), -1);
    EXPECT_EQ(CursorRow(), ElementCell(2, 0).Row);
    EXPECT_EQ(CursorColumn(), ElementCell(2, 0).Column);
    // Element 2 (0.5 between 0 and 0.3) has a range: it is mended there.
    EXPECT_EQ(RunEditor("{UP}{UP}{UP}.2{ENTER}{LEFT}{DOWN}{END}"), 0);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[2], 0.2f);
    EXPECT_EQ(State.Design.ElementSpacing[3], 0.3f);
}

// Calls the two functions without going through the key handling. They pass the cursor back
// through their arguments: line and column start at 0, and current goes in as 2 and comes back as
// 3, the new element.
TEST_F(EditorTest, InsertElementDirect) {
    MakeThree();
    int16_t line = 0, column = 0, current = 2;
    HeadlessRun([&] { InsertElement(line, column, current); });
    EXPECT_EQ(State.Design.ElementCount, 4);
    EXPECT_EQ(current, 3);
    // This is the editor's own line number and not a screen row; element 3 stands on row 11.
    EXPECT_EQ(line, 5);
    EXPECT_EQ(column, 0);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[4], 0.92f);
    EXPECT_EQ(State.Design.ElementLength[3], 0);
    // Uses the arguments as InsertElement left them, so it removes the element just made. The old
    // element 3 returns to slot 3, current stays 3 and slot 4 is emptied.
    HeadlessRun([&] { DeleteElement(line, column, current); });
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_EQ(current, 3);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[3], 0.92f);
    EXPECT_EQ(State.Design.ElementLength[4], 0);
}


// While the cursor is on FREQUENCY, row 5 shows the field's figure and
// nothing of the main display's longer number beside it (" 144.9996" is nine
// characters, the field eight): the text between the prompt and "MHz" is the
// field's figure alone.
TEST_F(EditorTest, FrequencyFieldLeavesNoDigitOfTheLongerNumberStanding) {
    const float frequencies[] = {144.9996f, 1296.125f, 50.0f, 7.05f, 432.1234f};
    for (const float frequency : frequencies) {
        // Adds the frequency to any failure message, since the checks in the loop are otherwise
        // the same for each figure.
        SCOPED_TRACE(frequency);
        // Each figure starts from a clean State, so nothing from the run before can decide the
        // result.
        ResetState();
        MakeDesign(3);
        State.Design.Frequency = frequency;
        EXPECT_EQ(RunEditor("{DOWN}{DOWN}"), -1);
        const std::string row = HeadlessRow(5);
        // Asserted because the code below cuts the row at index 12, right after the prompt;
        // without the prompt there the cut would compare the wrong text. A failure ends the test,
        // so the remaining figures are not tried.
        ASSERT_EQ(row.substr(1, 11), "FREQUENCY: ");
        // If the unit is not found, the rest of the row is compared, so a missing MHz cannot hide
        // leftover digits.
        const size_t unit = row.find("MHz");
        const std::string between =
            row.substr(12, unit == std::string::npos ? std::string::npos : unit - 12);
        // Cuts trailing blanks but keeps leading ones, because FormatPicture pads on the left to
        // eight characters. For a blank text find_last_not_of gives npos, npos + 1 wraps to 0, and
        // the result is an empty string.
        std::string shown = between.substr(0, between.find_last_not_of(' ') + 1);
        EXPECT_EQ(shown, FormatPicture("####.###", {frequency}));
    }
}

}  // namespace
