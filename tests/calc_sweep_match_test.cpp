// korvane-calc sweep and match, run as a program on the reference design.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/calc_run.h"

namespace {

// Runs the sweep and match subcommands on a three-element design and checks their figures against
// values worked out independently. The fixture writes this design as REF.KVN into a fresh folder,
// and each test reads back the text, CSV, JSON or files of its runs. Impedances from the CSV are
// turned into SWR and reflection here, so the program's derived columns are checked against its
// own inputs. Other tests cover what is refused: bad arguments, impossible matches and designs
// that cannot be evaluated.
const std::string Reference =
    "QZ5ORB KORVANE FILE\r\n"
    "3 EL REFERENCE\r\n"
    "NONE\r\nNONE\r\n\r\n"
    " 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
    " 3 \r\n"
    " 1.04         0            .006 \r\n"
    " .98          .4           .006 \r\n"
    " .92          .7           .006 \r\n"
    " 144 \r\n";

class CalcSweepMatch : public CalcFolderTest {
  protected:
    void SetUp() override {
        CalcFolderTest::SetUp();
        if (HasFatalFailure()) return;
        // Binary mode keeps the CR LF line ends of the text. The stream closes at the end of the
        // statement, before any run reads the file.
        std::ofstream(dir_ + "/REF.KVN", std::ios::binary) << Reference;
    }
    // Arguments korvane-calc refuses: status 1, nothing on standard output and
    // its own message on standard error.
    void ExpectRefused(const char* arguments) {
        const CalcRun run = Calc(arguments);
        EXPECT_EQ(run.Status, 1) << arguments;
        EXPECT_EQ(run.Out, "") << arguments;
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(run.Err.rfind("korvane-calc: ", 0), 0u) << arguments;
    }
};

// The standing wave ratio from the size of the reflection, g. For 100 ohms on a 75 ohm line g is
// 25 / 175 = 0.1429, and 1.1429 / 0.8571 gives 1.333. With positive r and z0, g stays below 1 and
// the division is defined.
double Swr(double r, double x, double z0) {
    const double g =
        std::abs((std::complex<double>(r, x) - z0) / (std::complex<double>(r, x) + z0));
    return (1 + g) / (1 - g);
}

TEST_F(CalcSweepMatch, SweepGivesEvenlySpacedRows) {
    const CalcRun run = Calc("sweep REF.KVN --from 140 --to 148 --points 5 --z0 75");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto lines = TextLines(run.Out);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "freq_mhz,gain_dbi,front_to_back_db,zin_real,zin_imag,swr");
    for (int i = 0; i < 5; ++i) {
        const auto v = CsvNumbers(lines[i + 1]);
        ASSERT_EQ(v.size(), 6u);
        // Five points over 8 MHz are 2 MHz apart, ends included: 140, 142, 144, 146, 148. The row
        // at 144 is therefore lines[3], after the header.
        EXPECT_EQ(v[0], 140 + 2 * i);
        // The tolerance grows with the SWR, since a fixed one would be too strict for large values
        // printed with limited digits.
        EXPECT_NEAR(v[5], Swr(v[3], v[4], 75), 1e-5 * v[5]);
    }
    // The design frequency gives the Basic calculation's results.
    const auto at144 = CsvNumbers(lines[3]);
    EXPECT_NEAR(at144[1], 7.54, 0.005);
    EXPECT_NEAR(at144[2], 23.5, 0.05);
    EXPECT_NEAR(at144[3], 34.4, 0.05);
    EXPECT_NEAR(at144[4], -16.3, 0.05);

    const CalcRun plain = Calc("sweep REF.KVN --from 100 --to 200");
    EXPECT_EQ(plain.Status, 0);
    EXPECT_EQ(TextLines(plain.Out).size(), 52u);  // 51 points by default, both ends
    // The last row must be exactly the upper end, with no rounding left over from adding up steps.
    EXPECT_EQ(CsvNumbers(TextLines(plain.Out).back())[0], 200);
}

TEST_F(CalcSweepMatch, SweepLeavesOutFrequenciesOutsideTheModel) {
    // From 432.4 MHz the reflector is longer than 1.5 wavelengths.
    const CalcRun run = Calc("sweep REF.KVN --from 420 --to 440 --points 11");
    EXPECT_EQ(run.Status, 0);
    const auto lines = TextLines(run.Out);
    // Eleven points over 20 MHz are 2 MHz apart. Those from 420 to 432 remain, which makes seven
    // rows and the header; the sweep still counts as successful.
    ASSERT_EQ(lines.size(), 8u);  // 420 .. 432
    EXPECT_EQ(CsvNumbers(lines.back())[0], 432);

    const CalcRun none = Calc("sweep REF.KVN --from 440 --to 460");
    // With no row left the sweep fails, although the header has already been written to standard
    // output.
    EXPECT_EQ(none.Status, 1);
    EXPECT_EQ(TextLines(none.Out).size(), 1u);
    EXPECT_NE(none.Err.find("NO FREQUENCY"), std::string::npos);
}

// Figures of the moment method are never taken for the default model's: the
// match's text and the Touchstone file name the model, as the evaluation's
// text does; the default model's outputs stay as they were.
TEST_F(CalcSweepMatch, TextAndTouchstoneNameTheMomentMethod) {
    struct Case {
        const char* Model;
        bool Named;
    };
    // No option and --model emf must behave alike; --model mom is the one case in which the model
    // is named.
    for (const Case c : {Case{"", false}, Case{"--model emf", false}, Case{"--model mom", true}}) {
        SCOPED_TRACE(c.Model);
        const CalcRun match = Calc(std::string("match gamma REF.KVN ") + c.Model);
        ASSERT_EQ(match.Status, 0) << match.Err;
        const auto lines = TextLines(match.Out);
        ASSERT_GE(lines.size(), 7u);
        EXPECT_EQ(lines[0], "Match: GAMMA");
        // Compared in both directions: the line has to be there for the moment method and has to
        // be absent otherwise.
        EXPECT_EQ(match.Out.find("Model: moment-method\n") != std::string::npos, c.Named)
            << match.Out;

        // Removes the file of the previous case, which could otherwise satisfy the checks if this
        // run wrote none.
        std::filesystem::remove(dir_ + "/OUT.S1P");
        const CalcRun sweep = Calc(std::string("sweep REF.KVN --from 143 --to 145 --points 3 ") +
                                   "--touchstone OUT.S1P " + c.Model);
        ASSERT_EQ(sweep.Status, 0) << sweep.Err;
        std::ifstream in(dir_ + "/OUT.S1P");
        std::string comments;
        // Gathers just the comment lines, so the name of the model is looked for where a
        // Touchstone reader ignores it.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line[0] == '!') comments += line + "\n";
        }
        EXPECT_NE(comments.find("! KORVANE frequency sweep of REF.KVN"), std::string::npos);
        EXPECT_EQ(comments.find("! model: moment-method\n") != std::string::npos, c.Named)
            << comments;
    }
}

TEST_F(CalcSweepMatch, TouchstoneHoldsTheReflection) {
    const CalcRun run = Calc("sweep REF.KVN --from 143 --to 145 --points 3 --touchstone OUT.S1P");
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::ifstream in(dir_ + "/OUT.S1P");
    std::vector<std::string> data;
    std::string option;
    // Touchstone lines are told apart by their first character: ! starts a comment, # the option
    // line, and the rest is data.
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '!') continue;
        if (line[0] == '#') {
            option = line;
        } else {
            data.push_back(line);
        }
    }
    // Frequencies in MHz, S-parameters as real and imaginary parts, 50 ohms reference. The
    // expected reflection below has to use the same 50 ohms.
    EXPECT_EQ(option, "# MHZ S RI R 50");
    ASSERT_EQ(data.size(), 3u);
    const auto csv = TextLines(run.Out);
    for (int i = 0; i < 3; ++i) {
        const auto row = CsvNumbers(csv[i + 1]);
        double f = 0, re = 0, im = 0;
        ASSERT_EQ(std::sscanf(data[i].c_str(), "%lf %lf %lf", &f, &re, &im), 3);
        EXPECT_EQ(f, row[0]);
        const std::complex<double> z(row[3], row[4]);
        // The reflection is worked out from the impedance in the CSV row of the same frequency, so
        // the two outputs of one run must agree. A perfect 50 ohms would give 0.
        const std::complex<double> s11 = (z - 50.0) / (z + 50.0);
        EXPECT_NEAR(re, s11.real(), 1e-6);
        EXPECT_NEAR(im, s11.imag(), 1e-6);
    }
}

TEST_F(CalcSweepMatch, PngIsTheSweepScreen) {
    const CalcRun run = Calc("sweep REF.KVN --from 144 --to 148 --png SWEEP.PNG");
    // Checked in every build: without libpng the run still has to succeed before the test is
    // skipped.
    ASSERT_EQ(run.Status, 0) << run.Err;
    std::ifstream in(dir_ + "/SWEEP.PNG", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
#if KORVANE_HAVE_PNG
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Reads four bytes, high byte first, as PNG stores its sizes: the width at 16 and the height
    // at 20. The casts keep bytes above 127 from turning negative. It refers to bytes itself, so
    // it reads the second picture once that is loaded.
    auto be32 = [&](size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) |
               (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) |
               static_cast<unsigned char>(bytes[at + 3]);
    };
    // Square pixels: the screen as a 4:3 display shows it.
    EXPECT_EQ(be32(16), 640u);
    EXPECT_EQ(be32(20), 480u);
    const CalcRun cga = Calc("sweep REF.KVN --from 144 --to 148 --png CGA.PNG --cga");
    ASSERT_EQ(cga.Status, 0) << cga.Err;
    std::ifstream cgaIn(dir_ + "/CGA.PNG", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(cgaIn), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    // The CGA screen is stretched to the same 480 rows as the EGA one.
    EXPECT_EQ(be32(20), 480u);
#else
    GTEST_SKIP() << "built without libpng";
#endif
}

TEST_F(CalcSweepMatch, SweepRefusesBadArguments) {
    // Each case breaks one rule: a missing end, a reversed or zero range, too few or fractional
    // points, zero impedance, text for a number, an unknown option, --cga without --png, and a
    // missing name or file.
    const char* const cases[] = {
        "sweep REF.KVN --from 140",
        "sweep REF.KVN --from 148 --to 140",
        "sweep REF.KVN --from 0 --to 140",
        "sweep REF.KVN --from 140 --to 148 --points 1",
        "sweep REF.KVN --from 140 --to 148 --points 2.5",
        "sweep REF.KVN --from 140 --to 148 --z0 0",
        "sweep REF.KVN --from 140 --to abc",
        "sweep REF.KVN --from 140 --to 148 --wrong",
        "sweep REF.KVN --from 140 --to 148 --cga",
        "sweep --from 140 --to 148",
        "sweep MISSING.KVN --from 140 --to 148",
    };
    for (const char* arguments : cases) ExpectRefused(arguments);
}

TEST_F(CalcSweepMatch, MatchPrintsTheNetwork) {
    const CalcRun run = Calc("match gamma REF.KVN");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const auto lines = TextLines(run.Out);
    // The plain match prints exactly seven lines; a later test relies on this count to find the
    // sweep that follows them.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Match: GAMMA");
    EXPECT_EQ(lines[1], "Arm diameter: 0.002 m");
    EXPECT_EQ(lines[2], "Arm spacing: 0.014 m");  // 0.98 / 70
    EXPECT_EQ(lines[3], "Match to: 50 ohms");
    // The last three values are results of the calculation, so just their labels are compared.
    EXPECT_EQ(lines[4].rfind("Arm length: 0.", 0), 0u);
    EXPECT_EQ(lines[5].rfind("Capacitance: ", 0), 0u);
    EXPECT_EQ(lines[6].rfind("Step-up: ", 0), 0u);

    const CalcRun folded = Calc("match folded REF.KVN");
    ASSERT_EQ(folded.Status, 0) << folded.Err;
    EXPECT_EQ(TextLines(folded.Out)[0], "Match: FOLDED");
    EXPECT_EQ(TextLines(folded.Out)[2], "Match to: 200 ohms");
    // Half of the driven element's 0.98 m. The folded match prints its target one line earlier
    // than the gamma match does.
    EXPECT_EQ(TextLines(folded.Out)[3], "Arm length: 0.49 m");
}

TEST_F(CalcSweepMatch, MatchJsonAndItsSweep) {
    const CalcRun run = Calc(
        "match tee REF.KVN --arm-spacing 0.02 --target 150 --json "
        "--from 143 --to 145 --points 3");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string& json = run.Out;
    // Values are given as leading digits where more may follow: the 0.02 of the arguments comes
    // back as 0.0199 and further digits.
    for (const char* key :
         {"\"type\": \"TEE\"", "\"ok\": true", "\"arm_length_m\": 0.", "\"arm_diameter_m\": 0.002",
          "\"arm_spacing_m\": 0.0199", "\"target_ohms\": 150", "\"capacitance_pf\": ",
          "\"reactance_ohms\": ", "\"step_up\": ", "\"line_impedance_ohms\": ", "\"sweep\": [{"}) {
        EXPECT_NE(json.find(key), std::string::npos) << key;
    }
    const std::string point = "{\"freq_mhz\": 144, \"vswr\": ";
    const size_t at = json.find(point);
    ASSERT_NE(at, std::string::npos);
    // strtod stops at the first character after the number. At the design frequency the matched
    // antenna must have an SWR of 1.
    EXPECT_NEAR(std::strtod(json.c_str() + at + point.size(), nullptr), 1, 1e-3);

    const CalcRun csv = Calc("match gamma REF.KVN --from 140 --to 150");
    ASSERT_EQ(csv.Status, 0);
    const auto lines = TextLines(csv.Out);
    // Seven lines of the match, an empty line, the CSV header and 101 rows, the default count for
    // a match.
    ASSERT_EQ(lines.size(), 7u + 2 + 101);
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "freq_mhz,vswr,matched_gain_dbi");
    // 101 points over 10 MHz are 0.1 MHz apart, so 144 is 40 rows after 140; the rows begin at
    // lines[9].
    const auto middle = CsvNumbers(lines[9 + 40]);
    EXPECT_EQ(middle[0], 144);
    EXPECT_NEAR(middle[1], 1, 1e-3);
    // The same gain as the plain sweep gives at 144 MHz: matching at the design frequency takes
    // nothing from it.
    EXPECT_NEAR(middle[2], 7.54, 0.005);
}

// The folded match of this design is left with -86.6 ohms, which no series
// capacitor cancels: it names the inductance needed and sweeps the match as
// built, without one.
TEST_F(CalcSweepMatch, FoldedMatchNeedingAnInductance) {
    const CalcRun run = Calc("match folded REF.KVN --json --from 143 --to 145 --points 3");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string& json = run.Out;
    // Reads the number after a key. The 4 skips the two quotes, the colon and the space. A missing
    // key gives NAN, which fails the comparisons below as well.
    auto number = [&](const std::string& key) {
        const size_t at = json.find("\"" + key + "\": ");
        EXPECT_NE(at, std::string::npos) << key;
        return at == std::string::npos ? NAN
                                       : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
    };
    const double reactance = number("reactance_ohms");
    EXPECT_NEAR(reactance, -86.6, 0.1);
    EXPECT_EQ(number("capacitance_pf"), 0);
    // L = X / (2 pi f). With f in MHz the quotient is in microhenries, and the factor 1000 makes
    // it nanohenries: 86.6 / 904.78 * 1000 is about 95.7.
    EXPECT_NEAR(number("series_inductance_nh"), -reactance / (6.283185308 * 144) * 1000, 0.01);
    const std::string point = "{\"freq_mhz\": 144, \"vswr\": ";
    const size_t at = json.find(point);
    ASSERT_NE(at, std::string::npos);
    // Leaving 200 - j86.6 ohms on a 200 ohm target gives a reflection of 86.6 / 409.3 = 0.2116 and
    // so an SWR of about 1.537, within the tolerance.
    EXPECT_NEAR(std::strtod(json.c_str() + at + point.size(), nullptr), 1.53, 0.01);

    const CalcRun text = Calc("match folded REF.KVN");
    ASSERT_EQ(text.Status, 0);
    EXPECT_NE(text.Out.find("Needs a series inductance: "), std::string::npos) << text.Out;
    // A match with a capacitor has no inductance.
    const CalcRun tee = Calc("match tee REF.KVN --arm-spacing 0.02 --target 150 --json");
    // The key stays in the output with null, so a reader of the JSON finds the same keys for
    // either result.
    EXPECT_NE(tee.Out.find("\"series_inductance_nh\": null"), std::string::npos) << tee.Out;
}

// Two close elements whose evaluation gives a negative input resistance: the
// match is refused as the calculation refuses the design.
TEST_F(CalcSweepMatch, MatchRefusesANegativeInputResistance) {
    std::ofstream(dir_ + "/NEG.KVN", std::ios::binary)
        << "QZ5ORB KORVANE FILE\r\nNONE\r\nNONE\r\nNONE\r\n\r\n"
           " 0 \r\n 0 \r\n 0 \r\n 0 \r\n 2 \r\n"
           " 1.233923     0            .006 \r\n"
           " 1.355676     .02894041    .006 \r\n"
           " 144 \r\n";
    // Asserted first, because the checks below mean something only if the evaluation itself
    // refuses this design.
    const CalcRun basic = Calc("NEG.KVN");
    ASSERT_EQ(basic.Status, 1);
    ASSERT_NE(basic.Err.find("NEGATIVE INPUT RESISTANCE"), std::string::npos) << basic.Err;
    for (const char* kind : {"gamma", "tee", "folded"}) {
        const CalcRun run = Calc(std::string("match ") + kind + " NEG.KVN --json");
        EXPECT_EQ(run.Status, 1) << kind;
        // Even with --json nothing is printed here. This differs from an impossible match, which
        // still writes an object with ok set to false.
        EXPECT_EQ(run.Out, "") << kind;
        EXPECT_NE(run.Err.find("DESIGN GIVES A NEGATIVE INPUT RESISTANCE"), std::string::npos)
            << kind << ": " << run.Err;
    }
}

TEST_F(CalcSweepMatch, ImpossibleMatchIsStatusOne) {
    // A target of 0 ohms is accepted as an argument and fails in the calculation, so the message
    // is that of the match and not of the option.
    const CalcRun run = Calc("match gamma REF.KVN --target 0");
    EXPECT_EQ(run.Status, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find("MATCH NOT POSSIBLE, TRY DIFFERENT VALUES"), std::string::npos);

    // In JSON the failure is reported twice, by the status and by the object on standard output.
    const CalcRun json = Calc("match gamma REF.KVN --arm-spacing 0.001 --json");
    EXPECT_EQ(json.Status, 1);
    EXPECT_NE(json.Out.find("\"ok\": false"), std::string::npos);
    EXPECT_NE(json.Out.find("\"arm_length_m\": null"), std::string::npos);
    // JSON has no notation for NaN or infinity, so values without a result must appear as null.
    // The search covers the whole text, so a key containing these letters would fail it too.
    EXPECT_EQ(json.Out.find("nan"), std::string::npos);
    EXPECT_EQ(json.Out.find("inf"), std::string::npos);
}

TEST_F(CalcSweepMatch, MatchRefusesBadArguments) {
    // Limits of single options stand beside combinations that do not go together, such as --points
    // without a range or an arm diameter for the folded match.
    const char* const cases[] = {
        "match",
        "match delta REF.KVN",
        "match gamma",
        "match gamma REF.KVN --target 1001",
        "match gamma REF.KVN --arm-diameter 2",
        "match gamma REF.KVN --arm-spacing -1",
        "match folded REF.KVN --arm-diameter 0.01",
        "match gamma REF.KVN --from 140",
        "match gamma REF.KVN --from 150 --to 140",
        "match gamma REF.KVN --points 10",
    };
    for (const char* arguments : cases) ExpectRefused(arguments);
}

// A bad --points says the same in both subcommands.
TEST_F(CalcSweepMatch, PointsMessagesAreTheSameForSweepAndMatch) {
    // Values below, between and above the allowed whole numbers share one message; text that is no
    // number at all gets another that quotes it.
    const struct {
        const char* Points;
        const char* Reason;
    } cases[] = {
        {"1", "--points must be a whole number from 2 to 100000"},
        {"0", "--points must be a whole number from 2 to 100000"},
        {"-1", "--points must be a whole number from 2 to 100000"},
        {"2.5", "--points must be a whole number from 2 to 100000"},
        {"100001", "--points must be a whole number from 2 to 100000"},
        {"abc", "--points: not a number: abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Points);
        for (const std::string command : {"sweep", "match gamma"}) {
            // Both subcommand names have five letters, so this cuts "match gamma" down to "match",
            // the name used in the message and in its hint.
            const std::string name = command.substr(0, 5);
            const CalcRun run = Calc(command + " REF.KVN --from 140 --to 148 --points " + c.Points);
            EXPECT_EQ(run.Status, 1);
            EXPECT_EQ(run.Out, "");
            // The whole of standard error is compared, so an additional line or a different ending
            // in one subcommand would show.
            EXPECT_EQ(run.Err, "korvane-calc: " + name + ": " + c.Reason + " (see korvane-calc " +
                                   name + " --help)\n");
        }
    }
    // The largest count is a sweep.
    EXPECT_EQ(Calc("match gamma REF.KVN --from 140 --to 148 --points 100000").Status, 0);
}

}  // namespace
