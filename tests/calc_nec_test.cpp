// The NEC-2 card deck of a design, nec2c's answer read back, and the ways a
// run of nec2c can fail.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/common.h"
#include "calc/nec.h"
#include "core/design_state.h"
#include "tests/reference_design.h"

namespace {

// Splits a deck into cards and each card into words, with the two-letter card name at index 0.
// Blank lines are dropped, so every card has at least that one word and callers may read card[0]
// without a check.
std::vector<std::vector<std::string>> Cards(const std::string& deck) {
    std::vector<std::vector<std::string>> cards;
    std::istringstream in(deck);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::vector<std::string> card;
        std::string word;
        while (words >> word) card.push_back(word);
        if (!card.empty()) cards.push_back(card);
    }
    return cards;
}

// std::stod throws when the text does not start with a number, which fails the test that asked.
double Num(const std::string& text) {
    return std::stod(text);
}

// The deck of a design file, read as korvane-calc reads it.
std::string NecDeckOf(const std::string& file) {
    std::string reason;
    // An EXPECT, since ASSERT_TRUE returns without a value and cannot be used in a function that
    // returns a string. The design is loaded into the shared State, replacing the one SetUp put
    // there, and NecDeck() takes it from there.
    EXPECT_TRUE(CalcLoadDesign(file, reason)) << reason;
    return NecDeck();
}

// The shell that std::system starts looks nec2c up in the current PATH, so the answer changes
// while a PathOverride is alive.
bool Nec2cInstalled() {
    return std::system("command -v nec2c >/dev/null 2>&1") == 0;
}

// PATH set to one folder for the life of the object.
struct PathOverride {
    std::string Saved;
    explicit PathOverride(const std::string& folder) {
        // The value is copied before setenv, which may invalidate the pointer that getenv
        // returned.
        const char* path = std::getenv("PATH");
        Saved = path ? path : "";
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathOverride() { setenv("PATH", Saved.c_str(), 1); }
};

// Gives each test the reference design in the shared State and a folder of its own. State is
// global, so a test may change the design freely: the next SetUp resets it.
class CalcNec : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetState();
        PutReferenceDesign();
        // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a
        // string literal. dir_ is set only after it has succeeded.
        char pattern[] = "/tmp/korvane_nec_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string dir_;
};

// The expected count is the length over half a wavelength, times 21, rounded up, then raised to an
// odd number and to at least 3. An odd count leaves a segment exactly at the centre, where the
// source goes. For 0.01 the product is 0.21, which rounds up to 1 and is then lifted to 3.
TEST(NecSegments, OddAndAtLeastTwentyOnePerHalfWave) {
    struct Case {
        double Length, Wavelength;
        int Expected;
    } cases[] = {
        {1.0, 2.0, 21},      // a half-wave element
        {0.92, 2.0, 21},     // 19.32 rounds up to 20, made odd
        {0.9, 2.0, 19},      // 18.9 rounds up to 19, odd already
        {2.0, 2.0, 43},      // a whole wave: 42 made odd
        {0.01, 2.0, 3},      // never fewer than three
        {10.59, 21.19, 21},  // a 14 MHz half-wave reflector
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NecSegments(c.Length, c.Wavelength), c.Expected) << c.Length;
    }
}

TEST_F(CalcNec, DeckOfTheReferenceDesign) {
    const auto cards = Cards(NecDeck());
    std::vector<std::vector<std::string>> wires;
    // An index of -1 means the card was not met; ex and fr are asserted before they are used as
    // indexes.
    int ex = -1, fr = -1, rp = 0, ge = -1;
    for (size_t i = 0; i < cards.size(); ++i) {
        const std::string& kind = cards[i][0];
        if (kind == "GW") wires.push_back(cards[i]);
        if (kind == "GE") ge = static_cast<int>(i);
        if (kind == "EX") ex = static_cast<int>(i);
        if (kind == "FR") fr = static_cast<int>(i);
        if (kind == "RP") ++rp;
    }
    ASSERT_EQ(wires.size(), 3u);
    for (int e = 1; e <= 3; ++e) {
        // Elements are numbered from 1 in State and in the wire tags, while the vector starts at
        // 0. A GW card has ten words: the name, tag, segment count, three coordinates for each
        // end, and the radius.
        const auto& w = wires[e - 1];
        ASSERT_EQ(w.size(), 10u);
        EXPECT_EQ(w[1], std::to_string(e));
        const int segments = std::stoi(w[2]);
        EXPECT_EQ(segments % 2, 1);
        EXPECT_GE(segments, 19);
        // Along z at x = the element's position, centred on the boom.
        EXPECT_NEAR(Num(w[3]), State.Design.ElementSpacing[e], 1e-6);
        EXPECT_NEAR(Num(w[6]), State.Design.ElementSpacing[e], 1e-6);
        EXPECT_EQ(Num(w[4]), 0);
        EXPECT_EQ(Num(w[7]), 0);
        EXPECT_NEAR(Num(w[5]), -State.Design.ElementLength[e] / 2.0, 1e-6);
        EXPECT_NEAR(Num(w[8]), State.Design.ElementLength[e] / 2.0, 1e-6);
        // NEC takes the radius of a wire, not its diameter.
        EXPECT_NEAR(Num(w[9]), 0.003, 1e-9);
    }
    ASSERT_GE(ex, 0);
    // A voltage source of 1 V on the centre segment of element 2.
    EXPECT_EQ(cards[ex][1], "0");
    EXPECT_EQ(cards[ex][2], "2");
    // With 21 segments this is (21 + 1) / 2 = 11, which leaves ten on either side.
    EXPECT_EQ(std::stoi(cards[ex][3]), (std::stoi(wires[1][2]) + 1) / 2);
    EXPECT_EQ(Num(cards[ex][5]), 1);
    ASSERT_GE(fr, 0);
    // Four integers follow the name of an FR card, so word 5 is the first real number, the
    // frequency in MHz. On the EX card the same place holds the real part of the voltage.
    EXPECT_EQ(Num(cards[fr][5]), 144);
    EXPECT_GT(ge, 0);
    EXPECT_EQ(rp, 2);
    EXPECT_EQ(cards.back()[0], "EN");
}

TEST(ReadNecResult, MissingParts) {
    // After the tag and segment come pairs for voltage, current and impedance, so the impedance is
    // in the seventh and eighth numbers: 29.833 and -8.0663.
    const std::string input =
        "   --------- ANTENNA INPUT PARAMETERS ---------\n"
        "  TAG   SEG       VOLTAGE (VOLTS)\n"
        "    2    32  1.0000E+00  0.0000E+00  3.1236E-02  8.4457E-03  2.9833E+01 -8.0663E+00"
        "  3.1236E-02  8.4457E-03  1.5618E-02\n";
    // The gain wanted is the TOTAL column, with the row at PHI 0 as forward and the row at PHI 180
    // as backward.
    const std::string pattern =
        "   ---------- RADIATION PATTERNS -----------\n"
        "  THETA      PHI       VERTC    HORIZ    TOTAL\n"
        "   90.00      0.00      7.92  -999.99     7.92      0.0000     -0.00 LINEAR\n"
        "   90.00    180.00    -22.20  -999.99   -22.20      0.0000      0.00 LINEAR\n";
    // Either section alone is a failure, and the reason must be empty exactly when the reading
    // succeeds.
    struct Case {
        std::string Text;
        bool Ok;
    } cases[] = {{input + pattern, true}, {pattern, false}, {input, false}, {"", false}};
    for (const Case& c : cases) {
        NecResult f;
        std::string reason;
        EXPECT_EQ(ReadNecResult(c.Text, f, reason), c.Ok) << c.Text;
        EXPECT_EQ(reason.empty(), c.Ok);
        if (c.Ok) {
            EXPECT_DOUBLE_EQ(f.ZinReal, 29.833);
            EXPECT_DOUBLE_EQ(f.ZinImag, -8.0663);
            EXPECT_DOUBLE_EQ(f.ForwardDbi, 7.92);
            EXPECT_DOUBLE_EQ(f.BackwardDbi, -22.20);
        }
    }
}

// nec2c's own answer for the reference design, as it printed it when this
// test was written: it moves only if the deck or the reading changes.
TEST_F(CalcNec, Nec2cAnswerForTheReferenceDesign) {
    if (!Nec2cInstalled()) GTEST_SKIP() << "nec2c is not installed";
    NecResult f;
    std::string reason;
    ASSERT_TRUE(RunNec2c(f, reason)) << reason;
    // The tolerances of the impedance are one unit in the last digit nec2c prints: 2.9833E+01 ends
    // in thousandths, -8.0663E+00 in ten-thousandths.
    EXPECT_NEAR(f.ZinReal, 29.833, 0.001);
    EXPECT_NEAR(f.ZinImag, -8.0663, 0.0001);
    EXPECT_NEAR(f.ForwardDbi, 7.92, 0.001);
    EXPECT_NEAR(f.BackwardDbi, -22.20, 0.001);

    // Both ways through the program: NEC-2's figures as read, KORVANE's own.
    const std::string program = std::string(KORVANE_BINARY_DIR) + "/korvane-calc";
    const std::string design = std::string(KORVANE_SOURCE_DIR) + "/run/REF144.KVN";
    const std::string out = dir_ + "/out.json";
    ASSERT_EQ(std::system((program + " --nec2c --json '" + design + "' > '" + out + "'").c_str()),
              0);
    std::ifstream in(out);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string json = text.str();
    auto value = [&](const std::string& object, const std::string& key) {
        // The same keys occur in several objects, so the object is found first and the key is
        // searched from there on. If the object is missing, the second search starts at npos and
        // finds nothing either, which the check below reports.
        size_t at = json.find("\"" + object + "\": {");
        at = json.find("\"" + key + "\": ", at);
        EXPECT_NE(at, std::string::npos) << object << "." << key << " in " << json;
        return at == std::string::npos ? 0.0 : std::stod(json.substr(at + key.size() + 4));
    };
    EXPECT_NEAR(value("nec2", "zin_real"), 29.833, 0.001);
    EXPECT_NEAR(value("nec2", "zin_imag"), -8.0663, 0.0001);
    EXPECT_NEAR(value("nec2", "gain_dbi"), 7.92, 0.001);
    // Forward less backward gain: 7.92 - (-22.20) = 30.12 dB.
    EXPECT_NEAR(value("nec2", "front_to_back_db"), 7.92 + 22.20, 0.001);
    EXPECT_NEAR(value("korvane", "zin_real"), 34.4, 0.05);
    EXPECT_NEAR(value("korvane", "gain_dbi"), 7.54, 0.01);
    // The difference is KORVANE's figure minus NEC-2's, here about +4.57 ohms; swapping the two
    // would turn the sign.
    EXPECT_NEAR(value("difference", "zin_real"), 34.4 - 29.833, 0.05);
}

TEST_F(CalcNec, Nec2cMissingOrFailing) {
    // The second script fails with a status and a message, and both must reach the reason. The
    // third one exits with 0 but leaves a design.out without results, so the failure has to come
    // from reading the answer. The scripts use only what the shell has built in, as PATH holds
    // nothing else while they run.
    struct Case {
        const char* Script;  // nullptr: no nec2c at all
        const char* Reason;
    } cases[] = {
        {nullptr, "nec2c is not installed"},
        {"#!/bin/sh\necho broken deck\nexit 3\n", "nec2c failed (exit status 3): broken deck"},
        {"#!/bin/sh\necho nothing > design.out\n", "no input impedance in the NEC-2 output"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case, so no script is left over from the one before.
        const std::string folder = dir_ + "/bin" + std::to_string(n++);
        std::filesystem::create_directory(folder);
        if (c.Script) {
            const std::string program = folder + "/nec2c";
            // The stream closes at the end of the statement. Linux refuses to execute a file that
            // is still open for writing.
            std::ofstream(program) << c.Script;
            std::filesystem::permissions(program, std::filesystem::perms::owner_all);
        }
        // Lives until the end of this pass of the loop, so the old PATH is back before the next
        // case.
        PathOverride path(folder);
        NecResult f;
        std::string reason;
        EXPECT_FALSE(RunNec2c(f, reason));
        // Only a part is compared, because the full reason may say more, such as how to install
        // nec2c.
        EXPECT_NE(reason.find(c.Reason), std::string::npos) << reason;
    }
}

// Elements so thick that a segment of the deck would be under 2 radii: no
// deck and no run, with the reason; a little thinner, the extended kernel.
TEST_F(CalcNec, ThickElementsTakeTheExtendedKernelOrAreRefused) {
    // Half a wave at 144 MHz is about 1.04 m, so with at least 21 segments to it a segment is at
    // most about 50 mm. That is some 8 radii at a diameter of 12 mm, but only about 1.7 at 60 mm,
    // under the limit of 2.
    for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.012f;
    const std::string deck = NecDeck();
    EXPECT_NE(deck.find("\nEK\n"), std::string::npos) << deck;
    EXPECT_NE(deck.find("CM segments per half wave"), std::string::npos) << deck;
    for (int i = 1; i <= 3; ++i) State.Design.ElementDiameter[i] = 0.06f;
    // An empty deck is how NecDeck() reports a refusal; the wording comes from RunNec2c below.
    EXPECT_EQ(NecDeck(), "");
    NecResult f;
    std::string reason;
    // No check for an installed nec2c is needed, since the refusal has to come before the program
    // is looked for.
    EXPECT_FALSE(RunNec2c(f, reason));
    EXPECT_NE(reason.find("shorter than the 2 radii"), std::string::npos) << reason;
}

// --nec2c with the moment-method model: the model heads KORVANE's column,
// the deck's segmentation is stated, and the reference design's F/B of 30 dB
// is flagged as beyond what that segmentation resolves.
TEST_F(CalcNec, Nec2cBesideTheSelectedModel) {
    if (!Nec2cInstalled()) GTEST_SKIP() << "nec2c is not installed";
    const std::string program = std::string(KORVANE_BINARY_DIR) + "/korvane-calc";
    const std::string design = std::string(KORVANE_SOURCE_DIR) + "/run/REF144.KVN";
    // The figures of the deck are expected to be the same for both models, as the choice changes
    // only KORVANE's column.
    for (const char* model : {"emf", "mom"}) {
        const std::string out = dir_ + "/out.txt";
        ASSERT_EQ(std::system((program + " --nec2c --model " + model + " '" + design + "' > '" + out +
                               "'").c_str()),
                  0);
        std::ifstream in(out);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string t = text.str();
        EXPECT_NE(t.find(std::string("KORVANE ") + model), std::string::npos) << t;
        EXPECT_NE(t.find(std::string(model) == "mom" ? "KORVANE's moment-method model"
                                                     : "KORVANE's induced-EMF model"),
                  std::string::npos)
            << t;
        // Both numbers fit an element of 0.98 m in 21 segments: each is 46.67 mm, or 15.56 radii
        // of 3 mm, and half a wave of 1.041 m holds 22.31 of them.
        EXPECT_NE(t.find("segments per half wave 22.31, shortest segment 15.56 radii"),
                  std::string::npos)
            << t;
        EXPECT_NE(t.find("beyond what the deck's segmentation resolves"), std::string::npos) << t;
        // The same in JSON.
        ASSERT_EQ(std::system((program + " --nec2c --json --model " + model + " '" + design +
                               "' > '" + out + "'").c_str()),
                  0);
        // The second run wrote to the same path, and the shell's '>' emptied the file first, so
        // only JSON is read here.
        std::ifstream json(out);
        std::ostringstream jsonText;
        jsonText << json.rdbuf();
        const std::string j = jsonText.str();
        EXPECT_NE(j.find(std::string("\"model\": \"") + model + "\""), std::string::npos) << j;
        // The text stops at 22.3, so any further digits may follow.
        EXPECT_NE(j.find("\"nec2_deck\": {\"segments_per_half_wave\": 22.3"), std::string::npos) << j;
        EXPECT_NE(j.find("\"extended_kernel\": false, \"front_to_back_resolved\": false}"),
                  std::string::npos)
            << j;
    }
}

// The two commands of the program itself: the deck on standard output, and
// status 1 with the reason when nec2c cannot be found.
TEST_F(CalcNec, CommandLine) {
    const std::string design = std::string(KORVANE_SOURCE_DIR) + "/run/REF144.KVN";
    const std::string program = std::string(KORVANE_BINARY_DIR) + "/korvane-calc";
    const std::string deck = dir_ + "/deck.nec", err = dir_ + "/err.txt";
    int status = std::system((program + " nec '" + design + "' > '" + deck + "'").c_str());
    // std::system returns a wait status, not the exit code; WEXITSTATUS has a meaning only if the
    // shell exited normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(deck);
    std::ostringstream text;
    text << in.rdbuf();
    // The deck must match the one built inside the test character for character, comment cards
    // included.
    EXPECT_EQ(text.str(), NecDeckOf(design));
    // The test's folder holds only the deck and the error text, so nec2c cannot be found there
    // even on a machine that has it. The shell finds env through the old PATH, and korvane-calc is
    // given with its folder, so neither depends on the new one.
    status = std::system(("env PATH='" + dir_ + "' " + program + " --nec2c '" + design +
                          "' > /dev/null 2> '" + err + "'")
                             .c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream errIn(err);
    std::string line;
    std::getline(errIn, line);
    EXPECT_EQ(line, "korvane-calc: " + design +
                        ": nec2c is not installed (Debian: apt-get install -y nec2c)");
}

}  // namespace
