/*
 * Pins down how numbers are written as text and how numbers, text items and lines are read back
 * from a buffer. The writing side covers a general form, a printed form with a trailing space, and
 * pictures whose fields take values in order. The scanners share a position owned by the caller:
 * each call starts there and moves it past what it read, so different scanners can take turns on
 * one buffer. They return false when the buffer has nothing left, while a malformed number still
 * returns true and is reported through the separate flag.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/number_form.h"

namespace {

struct GeneralCase {
    float value;
    const char* text;
};

TEST(GeneralNumber, Table) {
    // The first position is a minus sign or a blank, and no zero is written before the point.
    // Fixed form is kept while seven digits are enough, counting zeros after the point: .0000001
    // fits, but one place smaller becomes 1E-08. 12345678 has eight digits and is rounded to
    // 1.234568E+07. 9999999.5f already becomes 10000000 when stored as a float, hence 1E+07.
    const GeneralCase cases[] = {
        {144.1f, " 144.1"},
        {0.0125f, " .0125"},
        {-3.5f, "-3.5"},
        {0.0f, " 0"},
        {-0.0f, " 0"},
        {12345678.0f, " 1.234568E+07"},
        {1234567.0f, " 1234567"},
        {1000000.0f, " 1000000"},
        {10000000.0f, " 1E+07"},
        {0.00125f, " .00125"},
        {0.1f, " .1"},
        {1.04f, " 1.04"},
        {-0.006f, "-.006"},
        {0.000001f, " .000001"},
        {0.0000001f, " .0000001"},
        {0.00000001f, " 1E-08"},
        {0.0012345678f, " 1.234568E-03"},
        {0.001234567f, " 1.234567E-03"},
        {0.01234567f, " 1.234567E-02"},  // 1 zero + 7 digits: too many for fixed
        {9999999.5f, " 1E+07"},
        {299.7925f, " 299.7925"},
        {2.0f / 3.0f, " .6666667"},
        {-1e-20f, "-1E-20"},
        {1e38f, " 1E+38"},
        {7.54f, " 7.54"},
    };
    for (const GeneralCase& c : cases) {
        EXPECT_EQ(GeneralNumber(c.value), c.text) << c.value;
    }
}

TEST(GeneralNumber, NonFiniteNeverShown) {
    // NaN is written as zero, and an infinity as the largest finite float with its sign.
    EXPECT_EQ(GeneralNumber(std::numeric_limits<float>::quiet_NaN()), " 0");
    EXPECT_EQ(GeneralNumber(std::numeric_limits<float>::infinity()), " 3.402823E+38");
    EXPECT_EQ(GeneralNumber(-std::numeric_limits<float>::infinity()), "-3.402823E+38");
}

TEST(PrintedForms, NumberAndInteger) {
    // The printed form is the general form plus one blank, so numbers printed in a row do not run
    // together.
    EXPECT_EQ(PrintedNumber(144.1f), " 144.1 ");
    EXPECT_EQ(PrintedNumber(-3.5f), "-3.5 ");
    EXPECT_EQ(PrintedInteger(6), " 6 ");
    EXPECT_EQ(PrintedInteger(0), " 0 ");
    EXPECT_EQ(PrintedInteger(-1), "-1 ");
    EXPECT_EQ(PrintedInteger(-32768), "-32768 ");
}

// There may be fewer values than fields, or none at all; a value is either a number or a text.
struct PictureCase {
    const char* picture;
    std::vector<PictureValue> values;
    const char* text;
};

TEST(FormatPicture, Table) {
    // A field is as wide as its picture, point and sign included. "##.###" has six positions, so
    // -1.5 fits as "-1.500", but -12.5 needs seven and gets the "%" mark. The sign is decided
    // after rounding, which is why -0.001 in "#.##" shows none. With ".###" there is no position
    // before the point, so 0.5 gives ".500" while -0.5 overflows and is written with its zero as
    // "%-0.500".
    const PictureCase cases[] = {
        {"##.###", {1.5}, " 1.500"},
        {"##.###", {-1.5}, "-1.500"},
        {"##.###", {12.3456}, "12.346"},
        {"##.###", {123.4}, "%123.400"},  // too wide: "%" and the number in full
        {"##.###", {-12.5}, "%-12.500"},  // the minus sign takes a position
        {"###", {-12}, "-12"},
        {"###", {2.5}, "  3"},  // halves away from zero
        {"###", {-2.5}, " -3"},
        {"#.##", {0.125}, "0.13"},
        {"#.##", {-0.001}, "0.00"},  // rounds to zero: no minus sign
        {".###", {0.5}, ".500"},
        {".###", {0.12345}, ".123"},
        {".###", {-0.5}, "%-0.500"},
        {".###", {1.5}, "%1.500"},
        {"##.", {7.4}, " 7."},
        {"#####", {0}, "    0"},
        {"&", {"TEXT"}, "TEXT"},
        {"& FIELD PATTERN", {"E"}, "E FIELD PATTERN"},
        {"GAIN: ####.## dBi", {7.5412f}, "GAIN:    7.54 dBi"},
        {"Z = ###.# + j###.#", {34.44, -16.31}, "Z =  34.4 + j-16.3"},
        {"[##][##]", {1, 2}, "[ 1][ 2]"},
        {"A ## B ## C", {1}, "A  1 B "},  // output stops at the field without a value
        {"no fields.", {}, "no fields."},
        {"MR. ##", {5}, "MR.  5"},  // a point without digit positions is text
        {"& = ##.#", {"X", 2.25}, "X =  2.3"},
        // "&" with a number: its general form, also beyond float's range.
        {"[&]", {1.5}, "[ 1.5]"},
        {"[&]", {1e39}, "[ 1E+39]"},
        {"[&]", {-2.5e40}, "[-2.5E+40]"},
    };
    for (const PictureCase& c : cases) {
        EXPECT_EQ(FormatPicture(c.picture, c.values), c.text) << c.picture;
    }
}

TEST(FormatPicture, NonFiniteIsNeverShown) {
    std::string text = FormatPicture("###.#", {std::numeric_limits<double>::quiet_NaN()});
    // NaN is formatted as zero and padded to the five positions of the field.
    EXPECT_EQ(text, "  0.0");
    text = FormatPicture("###.#", {std::numeric_limits<double>::infinity()});
    EXPECT_EQ(text.find("inf"), std::string::npos);
    // Infinity is replaced by a finite number, which is far too wide for the field and so carries
    // the overflow mark.
    EXPECT_EQ(text[0], '%');
}

TEST(ScanNumberItem, ItemsAndSeparators) {
    // Blanks, commas and line ends separate items, blank lines yield none, and D works as an
    // exponent letter like E. On the last line everything before the 8 is malformed, including the
    // quoted 7.
    const std::string buffer =
        " 1.02          0            .012 \r\n"
        "-3.5,+4,  5 , 6\r\n"
        "1.5E3 2.5D-2 -.5e+1 7d2\r\n"
        "\r\n"
        "  \r\n"
        "12abc 1.2.3 . E5 1E \"7\" 8";
    struct Expect {
        bool ok;
        double value;
    };
    // A malformed item gives value 0 with the flag false, and is consumed whole: "1.2.3" counts
    // once, so the final 8 is still reached in step.
    const Expect expected[] = {{true, 1.02}, {true, 0},  {true, 0.012}, {true, -3.5},  {true, 4},
                               {true, 5},    {true, 6},  {true, 1500},  {true, 0.025}, {true, -5},
                               {true, 700},  {false, 0}, {false, 0},    {false, 0},    {false, 0},
                               {false, 0},   {false, 0}, {true, 8}};
    size_t pos = 0;
    for (const Expect& e : expected) {
        double value = -99;
        // Both outputs start out wrong on purpose, so a scan that forgets to set one of them fails
        // the check.
        bool ok = !e.ok;
        ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
        EXPECT_EQ(ok, e.ok) << e.value;
        EXPECT_DOUBLE_EQ(value, e.value);
    }
    double value;
    bool ok;
    EXPECT_FALSE(ScanNumberItem(buffer, pos, value, ok));
    EXPECT_EQ(pos, buffer.size());
}

TEST(ScanNumberItem, EmptyAndBlankBuffers) {
    for (const std::string buffer : {"", "   ", "\r\n\r\n", " \r\n \n"}) {
        size_t pos = 0;
        double value;
        bool ok;
        // Blanks and line ends alone are no item, in contrast to the empty place between two
        // commas tested next.
        EXPECT_FALSE(ScanNumberItem(buffer, pos, value, ok));
    }
}

TEST(ScanNumberItem, EmptyItemBetweenCommasIsNotANumber) {
    const std::string buffer = "1,,2";
    size_t pos = 0;
    double value;
    bool ok;
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    EXPECT_TRUE(ok);
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    // The first call took "1" and its comma, so this one meets the second comma at once. It
    // consumes that empty item, reports it as no number, and leaves "2" for the third call.
    EXPECT_FALSE(ok);
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(value, 2);
}

TEST(ScanTextItem, CommasQuotesAndBlanks) {
    // Blanks around an unquoted item are trimmed but kept inside it. Quotes protect a comma, and a
    // quote that is never closed ends with its line instead of running on into "last".
    const std::string buffer =
        "  plain text  ,second\r\n"
        "\"quoted, with comma\",after\r\n"
        "*.KVN\r\n"
        "\"open quote\r\n"
        "last";
    const char* expected[] = {"plain text", "second", "quoted, with comma", "after", "*.KVN",
                              "open quote", "last"};
    size_t pos = 0;
    for (const char* e : expected) {
        std::string text;
        ASSERT_TRUE(ScanTextItem(buffer, pos, text));
        EXPECT_EQ(text, e);
    }
    std::string text;
    EXPECT_FALSE(ScanTextItem(buffer, pos, text));
}

TEST(ScanTextItem, NumberThenTextOnTheNextLine) {
    const std::string buffer = " 15 \r\n 2 \r\n*.KVN\r\n";
    size_t pos = 0;
    double value;
    bool ok;
    std::string text;
    // Each number takes the blank and the line end behind it along, so the text scan begins
    // directly at "*.KVN".
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    EXPECT_EQ(value, 2);
    ASSERT_TRUE(ScanTextItem(buffer, pos, text));
    EXPECT_EQ(text, "*.KVN");
}

TEST(ScanLine, LinesAndEnds) {
    // Unlike the item scanners, ScanLine keeps blanks, commas and quotes and returns an empty line
    // as a result of its own. A bare line feed ends a line too, and the last line needs no ending.
    const std::string buffer = "first\r\n\r\n  a, \"b\"\nlast";
    const char* expected[] = {"first", "", "  a, \"b\"", "last"};
    size_t pos = 0;
    for (const char* e : expected) {
        std::string line;
        ASSERT_TRUE(ScanLine(buffer, pos, line));
        EXPECT_EQ(line, e);
    }
    std::string line;
    EXPECT_FALSE(ScanLine(buffer, pos, line));
}

TEST(ScanLine, NumberItemConsumesItsLineEnd) {
    const std::string buffer = " 6 \r\nnext line\r\n";
    size_t pos = 0;
    double value;
    bool ok;
    std::string line;
    // If the number left its line end behind, ScanLine would return an empty line here instead of
    // "next line".
    ASSERT_TRUE(ScanNumberItem(buffer, pos, value, ok));
    ASSERT_TRUE(ScanLine(buffer, pos, line));
    EXPECT_EQ(line, "next line");
}

TEST(RoundHalfEven, Table) {
    // Ties go to the even neighbour: 0.5 gives 0, while 1.5 and 2.5 both give 2. Picture fields
    // round differently, as 2.5 in "###" prints 3.
    const std::pair<double, int> cases[] = {{0.5, 0},     {1.5, 2},   {2.5, 2},  {-0.5, 0},
                                            {-1.5, -2},   {-2.5, -2}, {2.49, 2}, {2.51, 3},
                                            {184.0, 184}, {-7.6, -8}};
    for (const auto& [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
    EXPECT_EQ(RoundHalfEven(std::nan("")), 0);
}

}  // namespace

namespace {

TEST(FormatPicture, HugeValuesPrintInFull) {
    // 1e300 has 301 digits before the point. Only the first is compared, because the nearest
    // double is not exactly that power of ten and later digits need not be zeros.
    std::string text = FormatPicture("#.##", {1e300});
    EXPECT_EQ(text.size(), 1u + 301u + 3u);  // "%", 301 digits, ".00"
    EXPECT_EQ(text.substr(0, 2), "%1");
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
}

}  // namespace
