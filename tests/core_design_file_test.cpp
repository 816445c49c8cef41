/*
 * Pins the text form of a design file by writing records with WriteDesignFile, comparing the
 * bytes, and reading them back with ReadDesignFile. Two builders supply valid records, and several
 * tests spoil a value or a line of such a file to check the refusal and its wording. Reading
 * returns a bool and fills a record and a reason string, which is empty on success. Floats are
 * compared exactly, because a value has to survive the trip through decimal text. The last test
 * passes a record through the global State and expects the same file from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/design_file.h"
#include "core/design_state.h"

namespace {

// Valid starting point for the tests that spoil one value. They search the written file for pieces
// such as " .98 ", " 3 \r\n" and " 144 ", so changing a value here can make those searches miss or
// hit another line.
DesignFileRecord ThreeElementRecord() {
    DesignFileRecord d;
    d.Design.Title = "3 EL 2M BEAM";
    d.Design.LastSaved = "12-20-2026";
    d.Design.Source = "BENCH";
    d.Design.Comments = "NONE";
    d.Results.Gain = 7.54f;
    d.Results.FrontToBack = 23.53f;
    d.Results.ZinReal = 34.4f;
    d.Results.ZinImag = -16.31f;
    d.Design.ElementCount = 3;
    // Element arrays count from 1. The leading 0 fills the slot the loop skips, so length[1] is
    // 1.04.
    const float length[] = {0, 1.04f, 0.98f, 0.92f};
    const float position[] = {0, 0, 0.4f, 0.7f};
    for (int i = 1; i <= 3; ++i) {
        d.Design.ElementLength[i] = length[i];
        d.Design.ElementSpacing[i] = position[i];
        d.Design.ElementDiameter[i] = 0.006f;
    }
    d.Design.Frequency = 144;
    return d;
}

// Holds 24 elements, the largest count these tests read back; 25 is refused. The texts carry
// quotes, commas, leading blanks and an empty comment, so the round trip covers text that a reader
// splitting at commas would damage.
DesignFileRecord TwentyFourElementRecord() {
    DesignFileRecord d;
    d.Design.Title = "24 ELEMENTS, \"LONG\" BOOM";
    d.Design.LastSaved = "01-02-2027";
    d.Design.Source = "  SOURCE WITH, COMMA";  // leading blanks are not kept
    d.Design.Comments = "";
    d.Results.Gain = 17.25f;
    d.Results.FrontToBack = 25.5f;
    d.Results.ZinReal = 22.125f;
    d.Results.ZinImag = -3.5f;
    d.Design.ElementCount = 24;
    for (int i = 1; i <= 24; ++i) {
        // Values as the editor takes them from typed decimals.
        d.Design.ElementLength[i] = static_cast<float>((1040 - 5 * i) / 1000.0);
        // ElementSpacing is the position along the boom, not the gap to the previous element:
        // element 1 sits at 0 and element 24 at 0.35 * 23 = 8.05.
        d.Design.ElementSpacing[i] = static_cast<float>(0.35 * (i - 1));
        d.Design.ElementDiameter[i] = i % 2 ? 0.00125f : 0.012f;
    }
    d.Design.Frequency = 144.1f;
    return d;
}

// Counts CR LF pairs and steps past both characters after a hit. A lone LF or a last line without
// an ending is not counted.
int CountLines(const std::string& bytes) {
    int lines = 0;
    for (size_t p = bytes.find("\r\n"); p != std::string::npos; p = bytes.find("\r\n", p + 2)) {
        ++lines;
    }
    return lines;
}

// Compares floats for equality without a tolerance, so a digit lost in writing shows up as a
// failure.
void ExpectEqualRecords(const DesignFileRecord& a, const DesignFileRecord& b) {
    EXPECT_EQ(a.Design.Title, b.Design.Title);
    EXPECT_EQ(a.Design.LastSaved, b.Design.LastSaved);
    EXPECT_EQ(a.Design.Source, b.Design.Source);
    EXPECT_EQ(a.Design.Comments, b.Design.Comments);
    EXPECT_EQ(a.Results.Gain, b.Results.Gain);
    EXPECT_EQ(a.Results.FrontToBack, b.Results.FrontToBack);
    EXPECT_EQ(a.Results.ZinReal, b.Results.ZinReal);
    EXPECT_EQ(a.Results.ZinImag, b.Results.ZinImag);
    // Stops here when the counts differ, since the loop below takes its bound from one record
    // only. ASSERT leaves this helper, not the calling test, which carries on.
    ASSERT_EQ(a.Design.ElementCount, b.Design.ElementCount);
    for (int i = 1; i <= a.Design.ElementCount; ++i) {
        EXPECT_EQ(a.Design.ElementLength[i], b.Design.ElementLength[i]) << i;
        EXPECT_EQ(a.Design.ElementSpacing[i], b.Design.ElementSpacing[i]) << i;
        EXPECT_EQ(a.Design.ElementDiameter[i], b.Design.ElementDiameter[i]) << i;
    }
    EXPECT_EQ(a.Design.Frequency, b.Design.Frequency);
}

// A number form followed by blanks.
std::string Padded(const std::string& form, int blanks) {
    return form + std::string(blanks, ' ');
}

TEST(DesignFile, WritesByteForByte) {
    // A positive number has a blank where the minus sign would stand, every number is followed by
    // a blank, and no zero is written before the decimal point. Length and position are padded to
    // 14 characters each: " 1.04" is 5 characters and takes 9 blanks, " 0" is 2 and takes 12, so
    // the diameter starts after 28.
    const std::string expected =
        "QZ5ORB KORVANE FILE\r\n"
        "3 EL 2M BEAM\r\n"
        "12-20-2026\r\n"
        "BENCH\r\n"
        "NONE\r\n"
        " 7.54 \r\n"
        " 23.53 \r\n"
        " 34.4 \r\n"
        "-16.31 \r\n"
        " 3 \r\n" +
        Padded(" 1.04", 9) + Padded(" 0", 12) + " .006 \r\n" + Padded(" .98", 10) +
        Padded(" .4", 11) + " .006 \r\n" + Padded(" .92", 10) + Padded(" .7", 11) + " .006 \r\n" +
        " 144 \r\n";
    EXPECT_EQ(WriteDesignFile(ThreeElementRecord()), expected);
}

TEST(DesignFile, ElementLineZones) {
    struct Case {
        float length, position, diameter;
        std::string line;
    };
    // The blanks given to Padded include the one that belongs to the number itself.
    // "-1.234568E+07" has 13 characters and its own blank makes 14, so a whole further zone of 14
    // follows, hence 15.
    const Case cases[] = {
        // Each field starts at the next multiple of 14.
        {1.02f, 0, 0.012f, Padded(" 1.02", 9) + Padded(" 0", 12) + " .012 \r\n"},
        {-1.5f, 123456.7f, 1e-9f, Padded("-1.5", 10) + Padded(" 123456.7", 5) + " 1E-09 \r\n"},
        // A number form of 14 characters ends on a zone: 14 more blanks.
        {-12345678.0f, 0.5f, 0.25f, Padded("-1.234568E+07", 15) + Padded(" .5", 11) + " .25 \r\n"},
    };
    for (const Case& c : cases) {
        DesignFileRecord d;
        d.Design.ElementCount = 1;
        d.Design.ElementLength[1] = c.length;
        d.Design.ElementSpacing[1] = c.position;
        d.Design.ElementDiameter[1] = c.diameter;
        std::string bytes = WriteDesignFile(d);
        size_t start = 0;
        // Skips the identification, four texts, four results and the element count, ten lines in
        // all, to land on the first element line. The + 2 steps over the CR LF just found.
        for (int line = 0; line < 10; ++line) start = bytes.find("\r\n", start) + 2;
        // The length runs from start to the end of the line with its CR LF included, because the
        // expected lines carry it too.
        std::string line = bytes.substr(start, bytes.find("\r\n", start) + 2 - start);
        EXPECT_EQ(line, c.line);
    }
}

TEST(DesignFile, TwentyFourElementsRoundTrip) {
    DesignFileRecord written = TwentyFourElementRecord();
    std::string bytes = WriteDesignFile(written);
    // Ten lines come before the elements, then 24 element lines and the frequency: 10 + 24 + 1 =
    // 35.
    EXPECT_EQ(CountLines(bytes), 35);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    EXPECT_NE(bytes.find("\r\n\r\n"), std::string::npos);  // the empty comment line

    DesignFileRecord read;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(bytes, read, reason)) << reason;
    EXPECT_EQ(reason, "");
    // The source comes back without its leading blanks, so the expected record is adjusted before
    // the comparison. The comma inside it does not split the text.
    written.Design.Source = "SOURCE WITH, COMMA";
    ExpectEqualRecords(read, written);
    EXPECT_EQ(read.Design.Title, "24 ELEMENTS, \"LONG\" BOOM");
    EXPECT_EQ(read.Design.Comments, "");
}

TEST(DesignFile, SmallNumberIsWrittenWithoutZeroAndReadBackExactly) {
    DesignFileRecord d = ThreeElementRecord();
    d.Design.ElementDiameter[2] = 0.00125f;
    std::string bytes = WriteDesignFile(d);
    // The line ending in the search ties the match to the last number on a line, which is where
    // the diameter stands.
    EXPECT_NE(bytes.find(" .00125 \r\n"), std::string::npos);
    DesignFileRecord read;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(bytes, read, reason)) << reason;
    EXPECT_EQ(read.Design.ElementDiameter[2], 0.00125f);
}

TEST(DesignFile, ReadingRules) {
    // LF line ends, leading blanks before texts, commas between numbers,
    // "D" exponents, leading points, a count written as 2.0, blank lines
    // before numbers, and an identification line with anything after QZ5ORB.
    const std::string bytes =
        "QZ5ORB\n"
        "   TITLE, WITH \"QUOTES\"\n"
        "\n"
        "  SRC\n"
        "COMMENT  \n"
        "1.5D1\n"
        "\n"
        "-2E-1,3 4\n"
        "2.0\n"
        "1.04,0,.006\n"
        "+.98   .4D0   6E-3\n"
        "144.1";
    DesignFileRecord read;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(bytes, read, reason)) << reason;
    EXPECT_EQ(read.Design.Title, "TITLE, WITH \"QUOTES\"");
    // A blank line counts as an empty text here, whereas the blank line before "-2E-1" further
    // down is skipped because a number is wanted there.
    EXPECT_EQ(read.Design.LastSaved, "");
    EXPECT_EQ(read.Design.Source, "SRC");
    // Trailing blanks of a text are kept; only the leading ones go.
    EXPECT_EQ(read.Design.Comments, "COMMENT  ");
    EXPECT_EQ(read.Results.Gain, 15.0f);
    EXPECT_EQ(read.Results.FrontToBack, -0.2f);
    EXPECT_EQ(read.Results.ZinReal, 3.0f);
    EXPECT_EQ(read.Results.ZinImag, 4.0f);
    ASSERT_EQ(read.Design.ElementCount, 2);
    EXPECT_EQ(read.Design.ElementLength[2], 0.98f);
    EXPECT_EQ(read.Design.ElementSpacing[2], 0.4f);
    EXPECT_EQ(read.Design.ElementDiameter[2], 0.006f);
    // The last line has no line end, and the frequency is still read.
    EXPECT_EQ(read.Design.Frequency, 144.1f);
}

TEST(DesignFile, Refusals) {
    const std::string good = WriteDesignFile(ThreeElementRecord());
    std::string countOf25 = good;
    // The blank in front of the 3 matters: " 23.53 \r\n" also ends in "3 \r\n" but must not match.
    // The search covers 5 characters, the same number that replace removes.
    countOf25.replace(countOf25.find(" 3 \r\n"), 5, " 25 \r\n");
    std::string negativeCount = good;
    negativeCount.replace(negativeCount.find(" 3 \r\n"), 5, "-1 \r\n");
    std::string notANumber = good;
    notANumber.replace(notANumber.find(" .98 "), 5, " .9x ");
    std::string tooLarge = good;
    // 1E39 is a well-formed number but lies above the largest 32-bit real, about 3.4E38, so the
    // refusal speaks of range and not of a non-number.
    tooLarge.replace(tooLarge.find(" 144 "), 5, " 1E39 ");
    // Cuts the file before the third element while its count line still says 3.
    std::string missingElement = good.substr(0, good.find(" .92 "));

    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // Item numbers in the reasons start at 1 with the identification line. Texts are items 2 to 5,
    // results 6 to 9 and the count is 10, so element i begins at item 11 + 3 * (i - 1). The length
    // of element 2 is therefore item 14, and with three elements the frequency is item 20.
    const Case cases[] = {
        {"empty", "", "FILE IS EMPTY"},
        {"other file", "HELLO\r\n", "NOT A KORVANE FILE"},
        {"lower case identification", "qz5orb korvane file\r\n", "NOT A KORVANE FILE"},
        {"identification only", "QZ5ORB KORVANE FILE\r\n", "FILE ENDS EARLY"},
        {"ends in the texts", good.substr(0, good.find("BENCH")), "FILE ENDS EARLY"},
        {"ends in the elements", missingElement, "FILE ENDS EARLY"},
        {"no frequency", good.substr(0, good.rfind(" 144 ")), "FILE ENDS EARLY"},
        {"count of 25", countOf25, "ELEMENT COUNT 25 IS OUT OF RANGE"},
        {"negative count", negativeCount, "ELEMENT COUNT -1 IS OUT OF RANGE"},
        {"a non-number", notANumber, "ITEM 14 IS NOT A NUMBER"},
        {"beyond 32-bit range", tooLarge, "ITEM 20 IS OUT OF RANGE"},
        {"text where the gain is", good.substr(0, good.find(" 7.54")) + "GAIN\r\n",
         "ITEM 6 IS NOT A NUMBER"},
    };
    for (const Case& c : cases) {
        DesignFileRecord read;
        std::string reason;
        EXPECT_FALSE(ReadDesignFile(c.bytes, read, reason)) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

// Values that no command of the program can produce are refused, with the
// value named; the limits themselves are read.
TEST(DesignFile, ValuesOutsideWhatTheProgramProducesAreRefused) {
    // Exactly one of scalar and array is set in each case, and the other is nullptr. The element
    // index has a use only with array.
    struct Case {
        const char* what;
        float DesignRecord::*scalar;  // or an element value
        float (DesignRecord::*array)[MaxElements + 1];
        int element;
        float value;
        const char* reason;  // "" when the value is read
    };
    // Frequency is accepted at 0 and from 1 to 1400 with both ends included, so 0.5 is refused
    // although 0 is read. The largest 32-bit real still fits the number type, so its reason names
    // the frequency and not an item number.
    const Case cases[] = {
        {"largest real frequency", &DesignRecord::Frequency, nullptr, 0, 3.4028235e38f,
         "FREQUENCY IS OUT OF RANGE"},
        {"frequency 2000", &DesignRecord::Frequency, nullptr, 0, 2000,
         "FREQUENCY IS OUT OF RANGE"},
        {"frequency above 1400", &DesignRecord::Frequency, nullptr, 0, 1400.5f,
         "FREQUENCY IS OUT OF RANGE"},
        {"frequency below 1", &DesignRecord::Frequency, nullptr, 0, 0.5f,
         "FREQUENCY IS OUT OF RANGE"},
        {"negative frequency", &DesignRecord::Frequency, nullptr, 0, -144,
         "FREQUENCY IS OUT OF RANGE"},
        {"frequency 1400", &DesignRecord::Frequency, nullptr, 0, 1400, ""},
        {"frequency 1", &DesignRecord::Frequency, nullptr, 0, 1, ""},
        {"frequency never entered", &DesignRecord::Frequency, nullptr, 0, 0, ""},
        {"150 km element", nullptr, &DesignRecord::ElementLength, 2, 150000,
         "ELEMENT 2 LENGTH IS OUT OF RANGE"},
        {"negative length", nullptr, &DesignRecord::ElementLength, 1, -1,
         "ELEMENT 1 LENGTH IS OUT OF RANGE"},
        {"length 100", nullptr, &DesignRecord::ElementLength, 1, 100, ""},
        {"position above 100", nullptr, &DesignRecord::ElementSpacing, 3, 100.5f,
         "ELEMENT 3 POSITION IS OUT OF RANGE"},
        {"diameter above 100", nullptr, &DesignRecord::ElementDiameter, 3, 101,
         "ELEMENT 3 DIAMETER IS OUT OF RANGE"},
        {"diameter 0", nullptr, &DesignRecord::ElementDiameter, 3, 0, ""},
    };
    for (const Case& c : cases) {
        DesignFileRecord d = ThreeElementRecord();
        if (c.scalar) {
            d.Design.*(c.scalar) = c.value;
        } else {
            (d.Design.*(c.array))[c.element] = c.value;
        }
        DesignFileRecord read;
        std::string reason;
        // The expected return value comes from the reason: an empty one means the file must be
        // read, any other means it must be refused.
        EXPECT_EQ(ReadDesignFile(WriteDesignFile(d), read, reason), *c.reason == '\0') << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    // A value beyond the 32-bit range, or not finite, is refused as before.
    std::string infinite = WriteDesignFile(ThreeElementRecord());
    // Both strings are 6 characters long, so the line keeps its length, and the blanks left over
    // from the padding still separate the length from the position.
    infinite.replace(infinite.find(" 1.04 "), 6, " 1E+40");
    DesignFileRecord read;
    std::string reason;
    EXPECT_FALSE(ReadDesignFile(infinite, read, reason));
    EXPECT_EQ(reason, "ITEM 11 IS OUT OF RANGE");
}

TEST(DesignFile, ResultsBeyondAnyTheEngineGivesAreReadAsNoneAndTheFileRewritesToItself) {
    // 1e28 ohms: seven digits of it read back one real lower, which writes
    // as other digits again.
    for (float value : {1.00000006e28f, -2e6f, 1.5e6f}) {
        DesignFileRecord d = ThreeElementRecord();
        d.Results.ZinReal = value;
        DesignFileRecord read;
        std::string reason;
        ASSERT_TRUE(ReadDesignFile(WriteDesignFile(d), read, reason)) << reason;
        EXPECT_EQ(read.Results.ZinReal, 0) << value;
        // One result beyond the limit clears the others with it: the gain of 7.54 was acceptable
        // by itself but reads as 0. The design values are kept.
        EXPECT_EQ(read.Results.Gain, 0) << value;
        EXPECT_EQ(read.Design.ElementLength[2], d.Design.ElementLength[2]);
        DesignFileRecord again;
        ASSERT_TRUE(ReadDesignFile(WriteDesignFile(read), again, reason));
        // After one reading the file is stable: writing, reading and writing again gives the same
        // bytes.
        EXPECT_EQ(WriteDesignFile(again), WriteDesignFile(read));
    }
    // What the engine gives stays.
    DesignFileRecord d = ThreeElementRecord();
    // A magnitude of 999999 is kept while 1.5e6 above is dropped, so the limit lies between the
    // two.
    d.Results.ZinImag = -999999;
    DesignFileRecord read;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(WriteDesignFile(d), read, reason));
    EXPECT_EQ(read.Results.ZinImag, -999999);
}

// Only the start of the bytes decides. A seventh character may be anything, but five characters
// are too few and a leading blank spoils the match.
TEST(DesignFile, IdentificationTestsSixCharacters) {
    EXPECT_TRUE(IsDesignFile("QZ5ORB KORVANE FILE\r\n"));
    EXPECT_TRUE(IsDesignFile("QZ5ORBX"));
    EXPECT_FALSE(IsDesignFile("QZ5OR"));
    EXPECT_FALSE(IsDesignFile(" QZ5ORB"));
    EXPECT_FALSE(IsDesignFile(""));
}

TEST(DesignFile, RecordAndState) {
    ResetState();
    State.FileName = "KEEP.KVN";
    State.MatchType = "GAMMA";
    // Fills slots beyond the three elements about to be loaded. Assigning the whole record has to
    // overwrite them, or old lengths would reappear when the element count is raised.
    for (int i = 1; i <= 24; ++i) State.Design.ElementLength[i] = 9;  // leftovers
    const DesignFileRecord loaded = ThreeElementRecord();
    State.Design = loaded.Design;
    State.Results = loaded.Results;
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_EQ(State.Design.ElementLength[3], 0.92f);
    EXPECT_EQ(State.Design.ElementLength[4], 0);
    EXPECT_EQ(State.Design.ElementLength[24], 0);
    EXPECT_EQ(State.Design.Frequency, 144);
    EXPECT_EQ(State.Design.Title, "3 EL 2M BEAM");
    EXPECT_EQ(State.Results.ZinImag, -16.31f);
    // The file name and match type lie outside Design and Results, so loading a design leaves them
    // as they were.
    EXPECT_EQ(State.FileName, "KEEP.KVN");
    EXPECT_EQ(State.MatchType, "GAMMA");
    // The braces build a DesignFileRecord from its members in order, design first and then
    // results.
    ExpectEqualRecords({State.Design, State.Results}, ThreeElementRecord());
    EXPECT_EQ(WriteDesignFile({State.Design, State.Results}),
              WriteDesignFile(ThreeElementRecord()));
}

}  // namespace
