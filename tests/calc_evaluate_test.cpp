// Runs the korvane-calc program on files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/calc_run.h"

namespace {

// The tests below cut and edit this text by searching for exact pieces such as " .92", " 3 \r\n"
// and " 144 ", so a change in its spacing breaks them. Each element line holds a length, a
// position on the boom and a diameter.
const std::string GoodDesign =
    "QZ5ORB KORVANE FILE\r\n"
    "3 EL REFERENCE, \"TEST\"\r\n"
    "NONE\r\n"
    "NONE\r\n"
    "\r\n"
    " 0 \r\n"
    " 0 \r\n"
    " 0 \r\n"
    " 0 \r\n"
    " 3 \r\n"
    " 1.04         0            .006 \r\n"
    " .98          .4           .006 \r\n"
    " .92          .7           .006 \r\n"
    " 144 \r\n";

class KorvaneCalc : public CalcFolderTest {
  protected:
    // Binary mode keeps the "\r\n" endings as given. The unnamed stream is closed at the end of
    // its statement, so the bytes are on disk before the path goes to the program.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

// The number that follows key in a JSON text.
double JsonValue(const std::string& json, const std::string& key) {
    // The 4 added to the key's length covers its two quotes, the colon and the space: for
    // "elements" the number starts 8 + 4 = 12 characters after the match. A missing key gives
    // -1e30, which fails the comparison instead of reading from a wrong place.
    size_t at = json.find("\"" + key + "\": ");
    if (at == std::string::npos) return -1e30;
    return std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

TEST_F(KorvaneCalc, GoodFileGivesTheResultsLineByLine) {
    CalcRun run = Calc(Write("GOOD.KVN", GoodDesign));
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    const std::vector<std::string> expected = {
        "Frequency: 144 MHz",
        "Elements: 3",
        "Input impedance: 34.40 - j16.31 ohms",
        "Gain: 7.54 dBi",
        "Front-to-back: 23.53 dB",
    };
    EXPECT_EQ(TextLines(run.Out), expected);
}

TEST_F(KorvaneCalc, JsonHasEveryKey) {
    CalcRun run = Calc("--json " + Write("GOOD.KVN", GoodDesign));
    EXPECT_EQ(run.Status, 0);
    // An ASSERT, because front() and size() - 2 below need some output to work on.
    ASSERT_EQ(TextLines(run.Out).size(), 1u);
    const std::string& json = run.Out;
    EXPECT_EQ(json.front(), '{');
    EXPECT_EQ(json.substr(json.size() - 2), "}\n");
    EXPECT_DOUBLE_EQ(JsonValue(json, "frequency_mhz"), 144);
    EXPECT_DOUBLE_EQ(JsonValue(json, "elements"), 3);
    EXPECT_NEAR(JsonValue(json, "zin_real"), 34.4, 0.05);
    EXPECT_NEAR(JsonValue(json, "zin_imag"), -16.3, 0.05);
    EXPECT_NEAR(JsonValue(json, "gain_dbi"), 7.54, 0.005);
    EXPECT_NEAR(JsonValue(json, "front_to_back_db"), 23.5, 0.05);
    size_t currents = json.find("\"currents\": [[");
    ASSERT_NE(currents, std::string::npos);
    // Three [real, imag] pairs.
    int pairs = 0;
    // The searched text is 14 characters long, so currents + 13 is the second '[', which opens the
    // first pair. The count runs to the end of the output, so another array after "currents" would
    // be counted too.
    for (size_t p = json.find('[', currents + 13); p != std::string::npos;
         p = json.find('[', p + 1)) {
        ++pairs;
    }
    EXPECT_EQ(pairs, 3);
    // JSON has no way to write these two values. The search covers the whole output, key names
    // included.
    EXPECT_EQ(json.find("nan"), std::string::npos);
    EXPECT_EQ(json.find("inf"), std::string::npos);
}

TEST_F(KorvaneCalc, BadFilesGiveOneLineAndStatusOne) {
    std::string outside = GoodDesign;
    // Old and new text are both 17 characters, so the diameter stays in its column. Element 1 is
    // at 0 already, so the two now coincide.
    outside.replace(outside.find(" .98          .4 "), 17, " .98          0  ");
    std::string noDiameter = GoodDesign;
    // rfind takes the last ".006", the diameter of element 3.
    noDiameter.replace(noDiameter.rfind(".006"), 4, "0   ");
    struct Case {
        std::string name, bytes, reason;
    };
    // TRUNC stops before the third element while its count still says 3. COUNT ends right after
    // the 25, so the count must be refused before any element is read, or the reason would be the
    // early end.
    const Case cases[] = {
        {"TRUNC.KVN", GoodDesign.substr(0, GoodDesign.find(" .92")), "FILE ENDS EARLY"},
        {"OTHER.TXT", "hello\n", "NOT A KORVANE FILE"},
        {"EMPTY.KVN", "", "FILE IS EMPTY"},
        {"COUNT.KVN", GoodDesign.substr(0, GoodDesign.find(" 3 \r\n")) + " 25 \r\n",
         "ELEMENT COUNT 25 IS OUT OF RANGE"},
        {"SAMEPOS.KVN", outside, "ELEMENTS 1 AND 2 ARE AT THE SAME POSITION"},
        {"NODIAM.KVN", noDiameter, "ELEMENT 3 HAS NO DIAMETER"},
    };
    for (const Case& c : cases) {
        std::string path = Write(c.name, c.bytes);
        CalcRun run = Calc(path);
        EXPECT_EQ(run.Status, 1) << c.name;
        EXPECT_EQ(run.Out, "") << c.name;
        EXPECT_EQ(run.Err, "korvane-calc: " + path + ": " + c.reason + "\n") << c.name;
    }
}

// "-" reads the design from standard input, not a file named "-".
TEST_F(KorvaneCalc, DashReadsStandardInput) {
    const std::string source = std::string(KORVANE_SOURCE_DIR) + "/run/REF144.KVN";
    const CalcRun named = Calc(source);
    ASSERT_EQ(named.Status, 0) << named.Err;
    // The redirection needs a shell to act on it, so the program itself sees only "-".
    const CalcRun piped = Calc("- < " + source);
    EXPECT_EQ(piped.Status, 0) << piped.Err;
    EXPECT_EQ(piped.Out, named.Out);
    const CalcRun empty = Calc("- < /dev/null");
    EXPECT_EQ(empty.Status, 1);
    EXPECT_EQ(TextLines(empty.Err).size(), 1u);
}

// A FIFO with no writer, or a device, is refused at once (it is not waited
// for), as are values no command of the program can produce.
TEST_F(KorvaneCalc, RefusesWhatIsNotARegularFileAndValuesOutOfRange) {
    const std::string fifo = dir_ + "/PIPE.KVN";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO to read normally blocks until a writer comes, so the kind of file has to be
    // known before such an open.
    CalcRun piped = Calc(fifo);
    EXPECT_EQ(piped.Status, 1);
    EXPECT_EQ(piped.Err, "korvane-calc: " + fifo + ": IS NOT A REGULAR FILE\n");
    CalcRun device = Calc("/dev/null");
    EXPECT_EQ(device.Err, "korvane-calc: /dev/null: IS NOT A REGULAR FILE\n");

    std::string huge = GoodDesign;
    // Just under the largest float, so it still reads as a finite number and only a range check
    // can refuse it.
    huge.replace(huge.find(" 144 "), 5, " 3.402823E+38 ");
    const std::string path = Write("HUGE.KVN", huge);
    CalcRun run = Calc(path);
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, "korvane-calc: " + path + ": FREQUENCY IS OUT OF RANGE\n");
}

TEST_F(KorvaneCalc, MissingFileAndUsage) {
    CalcRun missing = Calc(dir_ + "/NOSUCH.KVN");
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(missing.Err, "korvane-calc: " + dir_ + "/NOSUCH.KVN: FILE NOT FOUND\n");

    // Only the number of lines is checked for a folder, so the wording of its reason is free to
    // change.
    CalcRun folder = Calc(dir_);
    EXPECT_EQ(folder.Status, 1);
    EXPECT_EQ(TextLines(folder.Err).size(), 1u);

    CalcRun none = Calc("");
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(TextLines(none.Err).size(), 1u);

    CalcRun help = Calc("--help");
    EXPECT_EQ(help.Status, 0);
    EXPECT_NE(help.Out.find("Usage: korvane-calc [--json] [--nec2c] FILE"), std::string::npos);
    EXPECT_NE(help.Out.find("dBi"), std::string::npos);
}

}  // namespace
