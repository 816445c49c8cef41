// korvane-calc pattern and prn2png, run as programs, and the printed page
// read back from the printer's bytes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calc/pattern.h"
#include "calc/prn2png.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/evaluate.h"
#include "platform/console.h"
#include "platform/escape_codes.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "plots/plot_print.h"
#include "plots/polar_plot.h"
#include "plots/side_lobe_plot.h"
#include "tests/calc_run.h"
#include "tests/png_read.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

// Checks the pattern and prn2png subcommands as a user runs them, then compares their pictures
// with the program's own drawing code running in this process. The fixture starts the headless
// platform, and its folder is shared by both sides: korvane-calc runs in it as a child process,
// while the tests draw, print and write PNG files there. Screen comparisons depend on order,
// because the pixels have to be read or saved before the screen returns to text mode. Printed
// pages are rebuilt from the printer's bytes and compared dot by dot with the screen they came
// from.
const std::string Reference = KORVANE_SOURCE_DIR "/run/REF144.KVN";
const std::string LongBeam = KORVANE_SOURCE_DIR "/run/YAGI6M2.KVN";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every test starts from a fresh headless platform with state and options reset, since drawing in
// this process works on global state that an earlier test may have changed.
class CalcPatternTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        // A fixed clock keeps whatever reads the date or time the same from run to run.
        HeadlessSetClock("12-20-2026", "21:30:00");
        // The folder is asked for after the headless start; the child process uses it as its
        // working directory.
        Dir = HeadlessFolder();
    }
    void TearDown() override { HeadlessStop(); }

    CalcRun Calc(const std::string& arguments) { return RunCalc(Dir, arguments); }
    std::string Dir;
};

TEST_F(CalcPatternTest, CsvHoldsTheAttenuationOfBothPlanesAtTheScanAngles) {
    const CalcRun run = Calc(Reference);
    ASSERT_EQ(run.Status, 0);
    const CalcRun csv = Calc("pattern " + Reference);
    ASSERT_EQ(csv.Status, 0) << csv.Err;
    EXPECT_EQ(csv.Err, "");
    const std::vector<std::string> lines = TextLines(csv.Out);
    // One header and 241 angles: 0 to 180 degrees in steps of 0.75 is 240 steps, with both ends
    // included.
    ASSERT_EQ(lines.size(), 242u);
    EXPECT_EQ(lines[0], "angle_deg,h_db,e_db");
    EXPECT_EQ(lines[1], "0,0,0");
    EXPECT_EQ(lines[2].substr(0, 5), "0.75,");
    // Straight behind, the H plane lies the front-to-back ratio down.
    const std::string last = lines[241];
    ASSERT_EQ(last.substr(0, 4), "180,");
    // The H value begins after the four characters of "180," and ends at the next comma, so the
    // length is that comma's position less 4.
    const double h = std::stod(last.substr(4, last.find(',', 4) - 4));
    EXPECT_NEAR(h, 23.53, 0.01);
    // Attenuation counts downwards from 0 and stays within 60 dB. Row i belongs to the angle 0.75
    // * (i - 1), so row 241 is 180 degrees.
    for (size_t i = 1; i < lines.size(); ++i) {
        float angle = -1, hDb = -1, eDb = -1;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%f,%f,%f", &angle, &hDb, &eDb), 3) << lines[i];
        EXPECT_GE(hDb, 0);
        EXPECT_LE(hDb, 60);
        EXPECT_GE(eDb, 0);
        EXPECT_LE(eDb, 60);
        EXPECT_NEAR(angle, 0.75 * (i - 1), 1e-3);
    }
}

TEST_F(CalcPatternTest, JsonHoldsArraysBeamwidthsAndSideLobes) {
    const CalcRun run = Calc("pattern --json " + Reference);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string& out = run.Out;
    // The numbers are cut short on purpose: 65.99 also matches further digits. A plane without
    // side lobes has a count of 0 and null for its levels, not a number.
    for (const char* key : {"\"angles_deg\": [0, 0.75, ", "\"h_db\": [0, ", "\"e_db\": [0, ",
                            "\"beamwidth_e_deg\": 65.99", "\"beamwidth_h_deg\": 110.99",
                            "\"sidelobes\": {\"e\": {\"count\": 1, \"avg_db\": 23.52",
                            "\"h\": {\"count\": 0, \"avg_db\": null, \"max_db\": null}}}"}) {
        EXPECT_NE(out.find(key), std::string::npos) << key << "\n" << out.substr(0, 200);
    }
    EXPECT_EQ(out.back(), '\n');
    // The object is one line: its single newline is the last character.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
}

TEST_F(CalcPatternTest, BadFilesAndArguments) {
    // A design with one element, which can be read but has too few elements to evaluate. It
    // separates a refused design from a missing file.
    std::ofstream(Dir + "/one.kvn", std::ios::binary)
        << "QZ5ORB KORVANE FILE\r\nNONE\r\nNONE\r\nNONE\r\nNONE\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
           " 1 \r\n 1            0            .006 \r\n 144 \r\n";
    // The messages are fragments, so a case does not depend on the rest of the line. Arguments are
    // strings because the folder is known only at run time.
    const struct {
        std::string Arguments;
        const char* Message;
    } cases[] = {
        {"pattern " + Dir + "/missing.kvn", "FILE NOT FOUND"},
        {"pattern " + Dir + "/one.kvn", "DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT"},
        {"pattern --png " + Dir + "/x.png " + Dir + "/one.kvn", "DESIGN NEEDS AT LEAST"},
        {"pattern", "no design file given"},
        {"pattern --plot linear " + Reference, "go with --png"},
        {"pattern --png " + Dir + "/x.png --plot bar " + Reference, "polar or linear"},
        {"pattern --png " + Dir + "/x.png --plot linear --plane x " + Reference, "E or H"},
        {"pattern --json --png " + Dir + "/x.png " + Reference, "exclude each other"},
        {"pattern --png /nonexistent/dir/x.png " + Reference, "cannot be written"},
        {"prn2png " + Reference + " " + Dir + "/x.png", "NO BIT-IMAGE BANDS"},
        {"prn2png " + Dir + "/missing.prn " + Dir + "/x.png", "FILE NOT FOUND"},
        {"prn2png " + Reference, "give a printer file and a PNG file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        const CalcRun run = Calc(c.Arguments);
        EXPECT_EQ(run.Status, 1);
        // A refusal leaves standard output empty, so a caller that pipes it receives no partial
        // data.
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
    // Several refused cases name x.png as their output; none of them may have created it.
    EXPECT_FALSE(std::filesystem::exists(Dir + "/x.png"));
}

// The program's own screen, drawn here the way korvane-calc draws it.
void DrawInProcess(bool linear, const std::string& plane, bool ega) {
    // The same design as the file: the reference design is REF144.KVN.
    StartReferenceDesign(ega);
    PlaneChoice choice;
    // The letter is read in either case, as the table below passes both H and e.
    EXPECT_TRUE(ReadPlaneLetter(plane, choice)) << plane;
    DrawPatternScreen(linear, choice);
}

TEST_F(CalcPatternTest, PngIsTheScreenTheProgramDraws) {
    // The first case gives no options and so fixes the defaults: the polar plot of the H plane on
    // the EGA screen.
    const struct {
        const char* Options;
        bool Linear;
        const char* Plane;
        bool Ega;
    } cases[] = {
        {"", false, "H", true},
        {"--plot polar --cga", false, "H", false},
        {"--plot linear --plane e", true, "e", true},
        {"--plot linear --cga", true, "H", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        const std::string png = Dir + "/plot.png";
        const CalcRun run = Calc("pattern --png " + png + " " + c.Options + " " + Reference);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        // Draws the same plot here; the screen must stay in graphics mode until its picture is
        // written below.
        HeadlessRun([&] { DrawInProcess(c.Linear, c.Plane, c.Ega); });
        const std::string mine = Dir + "/mine.png";
        ASSERT_TRUE(HeadlessWritePng(mine));
        const std::string bytes = ReadAll(png);
        // A PNG file holds its width in bytes 16 to 19 and its height in bytes 20 to 23, high byte
        // first. The last two height bytes are enough here: 1 * 256 + 224 = 480.
        ASSERT_GT(bytes.size(), 24u);
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        // Square pixels: both screens as a 4:3 display shows them.
        EXPECT_EQ(
            static_cast<unsigned char>(bytes[22]) * 256 + static_cast<unsigned char>(bytes[23]),
            480);
        // Compared as a plain truth value, so a failure does not print two whole binary files.
        EXPECT_TRUE(bytes == ReadAll(mine)) << "the picture differs from the program's screen";
        // Leaves graphics mode, so the next case sets up its own screen from text mode.
        SetScreenMode(TextMode);
    }
}

// The printed page of the screen now shown, read back: dot (x, y) of band b
// is the screen pixel (8 b + pin, bottom row first) that prints.
void ExpectPageIsScreen(const std::string& printed) {
    // Height and pixels come from the live screen, so this has to be called before the mode
    // changes.
    const int height = GraphicsHeight();
    const bool ega = height == 350;
    int width = 0, pageHeight = 0;
    std::vector<uint8_t> dots;
    std::string reason;
    // A failed assertion returns from this helper but not from the test that called it, so the
    // caller goes on to its next check.
    ASSERT_TRUE(PrintedPage(printed, width, pageHeight, dots, reason)) << reason;
    // The page is the screen turned on its side: screen rows run across it and the 640 screen
    // columns run down. EGA gives one dot for each of 350 rows, the other screen two for each of
    // 200.
    ASSERT_EQ(width, ega ? 350 : 400);
    ASSERT_EQ(pageHeight, 640);
    int printing = 0, mismatches = 0;
    for (int x = 0; x < 640; ++x) {
        for (int y = 0; y < height; ++y) {
            const int c = GraphicsPoint(x, y);
            // On EGA a pixel prints if its colour has bit 4 set, as in 4 to 7 and 12 to 15. On CGA
            // every colour but 0 prints.
            const bool prints = ega ? (c & 4) != 0 : c != 0;
            printing += prints;
            // The bottom row comes first. On EGA row 349 is column 0; on CGA row 199 fills columns
            // 0 and 1, and row 0 fills 398 and 399.
            const int column = ega ? height - 1 - y : 2 * (height - 1 - y);
            mismatches += dots[static_cast<size_t>(x) * width + column] != prints;
            if (!ega) mismatches += dots[static_cast<size_t>(x) * width + column + 1] != prints;
        }
    }
    // A blank page would match a blank screen, so a minimum of printing pixels is required.
    EXPECT_GT(printing, 1000);
    EXPECT_EQ(mismatches, 0);
}

TEST_F(CalcPatternTest, PrintedBandsReadBackAreThePixelsThatPrint) {
    for (bool ega : {true, false}) {
        SCOPED_TRACE(ega ? "EGA" : "CGA");
        // Restarted for each screen, so the printer's bytes read below belong to this print alone.
        HeadlessStop();
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        State.EgaGraphics = ega ? True : False;
        State.Design.Title = "REF";
        State.Design.Source = "TEST";
        PutReferenceDesign();
        HeadlessRun([] {
            DrawPolarPlot();
            PrintPlot();
        });
        ExpectPageIsScreen(HeadlessPrinterBytes());
        // Without the header text as well.
        const std::string bytes = HeadlessPrinterBytes();
        // The bytes are cut at the first ESC A, which drops the header in front. The literal is in
        // two pieces because A is a hex digit and would otherwise be taken into the \x escape.
        ExpectPageIsScreen(
            bytes.substr(bytes.find("\x1b"
                                    "A")));
    }
}

// The page comes back upright in its printed proportions: the picture of the
// screen as it shows (640 x 480), black where a pixel prints.
TEST_F(CalcPatternTest, Prn2PngWritesThePrintedPage) {
#ifndef KORVANE_HAVE_PNG
    GTEST_SKIP() << "built without libpng";
#else
    for (bool ega : {true, false}) {
        SCOPED_TRACE(ega ? "EGA" : "CGA");
        StartReferenceDesign(ega);
        // The printer's bytes add up over the loop; what lies before this mark belongs to earlier
        // printing and is left out of the file.
        const size_t before = HeadlessPrinterBytes().size();
        HeadlessRun([] {
            CalculateDesign();
            DrawSideLobePlot({Plane::H, 'H'});
            PrintPlot();
        });
        const std::string screenPng = Dir + "/screen.png";
        ASSERT_TRUE(HeadlessWritePng(screenPng));
        // Read while the plot is still shown, and masked to a colour number from 0 to 15 that can
        // be compared with the pixels.
        const int background = GraphicsBackground() & 15;
        SetScreenMode(TextMode);
        const std::string prn = Dir + "/KORVANE.PRN";
        std::ofstream(prn, std::ios::binary) << HeadlessPrinterBytes().substr(before);
        const CalcRun run = Calc("prn2png " + prn + " " + Dir + "/page.png");
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, "");
        RgbPicture page, screen;
        ASSERT_TRUE(ReadPng(Dir + "/page.png", page));
        ASSERT_TRUE(ReadPng(screenPng, screen));
        ASSERT_EQ(page.Width, 640);
        ASSERT_EQ(page.Height, 480);
        ASSERT_EQ(screen.Width, 640);
        ASSERT_EQ(screen.Height, 480);
        // Turns a pixel of the picture back into its colour number by comparing it with the 16 PC
        // colours. The result is -1 if none is equal.
        auto colourAt = [](const RgbPicture& p, size_t i) {
            for (int c = 0; c < 16; ++c) {
                const Rgb rgb = PcColour(c);
                if (rgb.R == p.Rgb[i * 3] && rgb.G == p.Rgb[i * 3 + 1] && rgb.B == p.Rgb[i * 3 + 2])
                    return c;
            }
            return -1;
        };
        int black = 0, mismatches = 0;
        for (size_t i = 0; i < static_cast<size_t>(640) * 480; ++i) {
            const int c = colourAt(screen, i);
            // The rule is applied to displayed colours: on EGA bit 4 must be set and the
            // background does not count, on CGA just colour 15 prints.
            const bool prints = ega ? c != background && (c & 4) != 0 : c == 15;
            // The red part alone decides, which is enough for a page in black and white.
            const bool dot = page.Rgb[i * 3] == 0;
            black += dot;
            mismatches += dot != prints;
        }
        EXPECT_GT(black, 1000);
        EXPECT_EQ(mismatches, 0);
    }
#endif
}

}  // namespace
