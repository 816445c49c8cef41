// Plot printing: the printed bytes of the graphics screen, the header, the
// printer question, and the question that ends every plot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/error_handler.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/graphics.h"
#include "platform/printer.h"
#include "platform/testing.h"
#include "plots/plot_print.h"
#include "plots/polar_plot.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

// Checks the bytes that printing a plot sends to the printer, and what the screen shows before and
// after. The byte tests switch to a graphics screen, set pixels, run PrintPlot under HeadlessRun
// and take the captured bytes apart with Split; the question tests feed keys to PrintOrContinue or
// PolarPlot. The machine and State are shared globals, so SetUp resets both, and it sets the error
// handler and the clock after HeadlessStart, which clears them. Tests that call Split with ibm
// true without setting IbmPrinter depend on the value the reset leaves there.
class PlotPrintTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        HeadlessSetClock("12-20-2026", "21:30:00");
    }
    void TearDown() override {
        PrinterSimulateOffline(false);
        HeadlessStop();
    }
    static void EnterGraphics(bool ega) {
        State.EgaGraphics = ega ? True : False;
        SetColours(15, 1);
        SetScreenMode(ega ? EgaMode : CgaMode);
    }
};

// The bands of a printout, taken apart: the bytes between the five empty
// lines before the bands and the five after them.
struct Bands {
    std::string Before;              // header and spacing, up to the first band
    std::vector<std::string> Lines;  // each band line without its CR LF
    // Takes everything behind the last band, so a surplus band would show up here.
    std::string After;
};

// Cuts a printout at the line-spacing command and the five empty lines before the bands. Without a
// match every part stays empty, so a wrong spacing or a missing ESC 2 shows as a failed comparison
// in the caller.
Bands Split(const std::string& bytes, bool ibm, int height) {
    Bands out;
    // A hex escape takes in every hex digit that follows it, so the literals are broken before A
    // and before 2; written in one piece, ESC and A would be read as the single escape 1BA.
    const std::string spacing = std::string(
                                    "\x1b"
                                    "A") +
                                static_cast<char>(height == 350 ? 7 : 8) +
                                (ibm ? "\x1b"
                                       "2"
                                     : "") +
                                "\r\n\r\n\r\n\r\n\r\n";
    // The spacing command after the bands carries 12 instead of 7 or 8, so the search can only
    // stop in front of the bands.
    const size_t start = bytes.find(spacing);
    if (start == std::string::npos) return out;
    out.Before = bytes.substr(0, start + spacing.size());
    // Nine blanks, four bytes of graphics command and the dot columns: 9 + 4 + 350 = 363 for EGA,
    // 9 + 4 + 400 = 413 for CGA, whose 200 rows go out twice.
    const size_t length = 9 + 4 + (height == 350 ? 350 : 400);
    size_t at = start + spacing.size();
    // Bands are cut by length and not at CR LF, because pixel data may itself contain the bytes 13
    // and 10. A printout that is too short ends the loop early and leaves fewer than 80 lines.
    for (int b = 0; b < 80 && at + length + 2 <= bytes.size(); ++b) {
        out.Lines.push_back(bytes.substr(at, length));
        EXPECT_EQ(bytes.substr(at + length, 2), "\r\n") << "band " << b;
        at += length + 2;
    }
    out.After = bytes.substr(at);
    return out;
}

TEST_F(PlotPrintTest, HeaderOfADesignNeverSavedIsTheEmptyLineAndThePrintedLine) {
    EnterGraphics(true);
    State.IbmPrinter = False;
    HeadlessRun([] { PrintPlot(); });
    const Bands bands = Split(HeadlessPrinterBytes(), false, 350);
    EXPECT_EQ(bands.Before,
              "\r\nPRINTED 12-20-2026  21:30:00\r\n\x1b"
              "A\x07\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(bands.Lines.size(), 80u);
    EXPECT_EQ(bands.After,
              "\r\n\r\n\r\n\r\n\r\n\x1b"
              "A\x0c\r\n");
    // A printer that is not an IBM one must not get ESC 2 anywhere. The screen is blank here, so
    // no pixel byte can imitate it.
    EXPECT_EQ(HeadlessPrinterBytes().find("\x1b"
                                          "2"),
              std::string::npos);
    // PrintPlot alone leaves the graphics screen on; going back to text belongs to
    // PrintOrContinue.
    EXPECT_EQ(ScreenMode(), EgaMode);
}

TEST_F(PlotPrintTest, HeaderOfASavedDesignWithTexts) {
    EnterGraphics(false);
    State.Design.LastSaved = "12-01-2026";
    State.FileName = "C:\\ANT\\BEAM.KVN";
    State.Design.Title = "2M BEAM";
    State.Design.Source = "G4ABC";
    State.Design.Comments = "LONG BOOM";
    HeadlessRun([] { PrintPlot(); });
    // CGA uses line spacing 8, and ESC 2 has to follow both spacing commands, the one before the
    // bands and the one after them.
    const Bands bands = Split(HeadlessPrinterBytes(), true, 200);
    EXPECT_EQ(bands.Before,
              "FILE: C:\\ANT\\BEAM.KVN       LAST SAVED: 12-01-2026\r\n"
              "TITLE: 2M BEAM     SOURCE: G4ABC\r\n"
              "COMMENTS: LONG BOOM\r\n"
              "\r\n"
              "PRINTED 12-20-2026  21:30:00\r\n"
              "\x1b"
              "A\x08\x1b"
              "2\r\n\r\n\r\n\r\n\r\n");
    EXPECT_EQ(bands.Lines.size(), 80u);
    EXPECT_EQ(bands.After,
              "\r\n\r\n\r\n\r\n\r\n\x1b"
              "A\x0c\r\n\x1b"
              "2");
}

// Bytes 10, 13, 26 and 12 made by pixels of band 0 in the bottom rows: they
// go out unchanged, in the first four columns of the band.
void DrawByteRows(int height, int colour) {
    // The leftmost pixel of a band is the high bit, so x = 4 and 6 give 8 + 2 = 10, x = 4, 5, 7
    // give 8 + 4 + 1 = 13, x = 3, 4, 6 give 16 + 8 + 2 = 26, and x = 4, 5 give 8 + 4 = 12.
    const std::vector<std::vector<int>> rows = {{4, 6}, {4, 5, 7}, {3, 4, 6}, {4, 5}};
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int x : rows[r]) GraphicsPixel(x, height - 1 - static_cast<int>(r), colour);
    }
}

TEST_F(PlotPrintTest, EgaBandsPrintTheThirdBitPlaneBottomRowFirst) {
    EnterGraphics(true);
    DrawByteRows(350, 4);
    // Colours without the bit of value 4 print nothing; 7, 12 and 15 do.
    for (int x = 8; x < 16; ++x) GraphicsPixel(x, 0, 3);
    // These two overwrite the ends of the colour 3 run, so byte 1 of row 0 becomes 0x80 + 0x01 =
    // 0x81; the six pixels left between them must stay out of it.
    GraphicsPixel(8, 0, 7);
    GraphicsPixel(15, 0, 12);
    GraphicsPixel(639, 100, 15);
    // Colour 9 is 8 + 1 and lacks the bit of value 4. If it printed, the byte checked below would
    // be 0x81 instead of 0x01.
    GraphicsPixel(632, 100, 9);
    HeadlessRun([] { PrintPlot(); });
    const Bands bands = Split(HeadlessPrinterBytes(), true, 350);
    ASSERT_EQ(bands.Lines.size(), 80u);
    for (const std::string& line : bands.Lines) {
        ASSERT_EQ(line.size(), 9u + 4u + 350u);
        // The column count goes out low byte first: 0x5E + 1 * 256 = 94 + 256 = 350.
        EXPECT_EQ(line.substr(0, 13), std::string("         \x1bK\x5e\x01"));
    }
    // The explicit length keeps the closing zero byte, at which a plain literal would end.
    EXPECT_EQ(bands.Lines[0].substr(13, 5), std::string("\x0a\x0d\x1a\x0c\x00", 5));
    EXPECT_EQ(static_cast<unsigned char>(bands.Lines[1][13 + 349]), 0x81);
    // Rows go out from the bottom, so row 100 is column 349 - 100 = 249; x = 639 is the lowest bit
    // of band 79.
    EXPECT_EQ(static_cast<unsigned char>(bands.Lines[79][13 + 249]), 0x01);
    int lit = 0;
    for (const std::string& line : bands.Lines) {
        for (size_t i = 13; i < line.size(); ++i) lit += line[i] != 0;
    }
    // Four bytes from DrawByteRows, one in band 1 and one in band 79; a higher count means that a
    // colour without the bit was printed.
    EXPECT_EQ(lit, 6);
}

TEST_F(PlotPrintTest, CgaBandsSendEveryByteTwice) {
    EnterGraphics(false);
    DrawByteRows(200, 1);
    GraphicsPixel(8, 0, 1);
    HeadlessRun([] { PrintPlot(); });
    const Bands bands = Split(HeadlessPrinterBytes(), true, 200);
    ASSERT_EQ(bands.Lines.size(), 80u);
    for (const std::string& line : bands.Lines) {
        ASSERT_EQ(line.size(), 9u + 4u + 400u);
        // Here the count is 0x90 + 1 * 256 = 144 + 256 = 400, twice the 200 rows.
        EXPECT_EQ(line.substr(0, 13), std::string("         \x1bK\x90\x01"));
    }
    EXPECT_EQ(bands.Lines[0].substr(13, 9), std::string("\x0a\x0a\x0d\x0d\x1a\x1a\x0c\x0c\x00", 9));
    // The top row is sent last, as columns 2 * 199 = 398 and 399.
    EXPECT_EQ(bands.Lines[1].substr(13 + 398), "\x80\x80");
}

TEST_F(PlotPrintTest, NothingIsPrintedInTextMode) {
    // No EnterGraphics here: the machine is still in the text mode that HeadlessStart leaves.
    HeadlessRun([] { PrintPlot(); });
    EXPECT_EQ(HeadlessPrinterBytes(), "");
}

struct QuestionCase {
    // In the script syntax of HeadlessKeys, with special keys named in braces.
    const char* Keys;
    int Status;  // of HeadlessRun: 0 returned, -1 still waiting for a key
    bool Printed;
};

TEST_F(PlotPrintTest, QuestionTakesPOrCInEitherCaseAndIgnoresOtherKeys) {
    const std::vector<QuestionCase> cases = {
        {"P", 0, true},    {"p", 0, true},
        {"C", 0, false},   {"c", 0, false},
        {"xy", -1, false}, {"{ENTER}{F1}{ESC} ", -1, false},
        {"q1c", 0, false}, {"{PGDN}{INS}p", 0, true},
    };
    for (const QuestionCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        // Each case needs an empty key queue and an empty printer, or an earlier printout would
        // count for a later case. The restart also drops the error handler, which is why it is
        // installed again; the fixed clock goes too, but only the presence of bytes is checked.
        HeadlessStop();
        HeadlessStart();
        InstallErrorHandler(HandleError);
        EnterGraphics(true);
        GraphicsPixel(0, 0, 15);
        HeadlessKeys(c.Keys);
        EXPECT_EQ(HeadlessRun([] { PrintOrContinue(24, 51); }), c.Status);
        EXPECT_EQ(!HeadlessPrinterBytes().empty(), c.Printed);
        // An answered question ends in text mode, while one still waiting keeps the plot on the
        // screen.
        EXPECT_EQ(ScreenMode(), c.Status == 0 ? TextMode : EgaMode);
        if (c.Status != 0) {
            std::string shown;
            // The question is 25 characters long and so fills columns 51 to 75; a cell without
            // text reads as 0 and is taken as a blank.
            for (int col = 51; col < 76; ++col)
                shown +=
                    static_cast<char>(GraphicsTextChar(24, col) ? GraphicsTextChar(24, col) : ' ');
            EXPECT_EQ(shown, "PRINT OR CONTINUE (P/C) ?");
        }
    }
}

TEST_F(PlotPrintTest, PrinterNotReadyContinueAbandonsThePrintAndThePlotStays) {
    EnterGraphics(true);
    PrinterSimulateOffline(true);
    // P, then C at the printer question: nothing printed, the plot waits for
    // P or C again; x is ignored.
    HeadlessKeys("PCx");
    EXPECT_EQ(HeadlessRun([] { PrintOrContinue(24, 51); }), -1);
    EXPECT_EQ(HeadlessPrinterBytes(), "");
    EXPECT_EQ(ScreenMode(), EgaMode);
    EXPECT_EQ(HeadlessBeepCount(), 12);
    // The printer question has gone again; the plot's own question is back.
    EXPECT_EQ(HeadlessGraphicsText(25, 1, 80), std::string(80, ' '));
    EXPECT_EQ(HeadlessGraphicsText(24, 51, 25), PrintOrContinueQuestion);
}

TEST_F(PlotPrintTest, PrinterQuestionOnAPlotIsVisibleAndGivesThePlotBack) {
    for (bool ega : {true, false}) {
        SCOPED_TRACE(ega ? "EGA" : "CGA");
        StartReferenceDesign(ega);
        InstallErrorHandler(HandleError);
        // The plot as it waits for P or C.
        HeadlessKeys("");
        ASSERT_EQ(HeadlessRun(PolarPlot), -1);
        // The height can only be read now, because PolarPlot itself switches to the screen that
        // EgaGraphics selects.
        const int height = GraphicsHeight();
        std::vector<uint8_t> plot(static_cast<size_t>(640) * height);
        GraphicsReadRect(0, 0, 639, height - 1, plot.data());
        const std::string resultRow = HeadlessGraphicsText(24, 1, 80);
        ASSERT_NE(resultRow.find("3DB BEAMWIDTHS"), std::string::npos);

        // P with the printer off: the question is drawn where it shows.
        PrinterSimulateOffline(true);
        HeadlessKeys("P");
        ASSERT_EQ(HeadlessRun(PolarPlot), -1);
        EXPECT_EQ(HeadlessGraphicsText(25, 5, 28), "** ERROR - Printer not ready");
        // Cells are 8 pixels wide, so the 28 characters from column 5 cover x = 4 * 8 = 32 up to
        // 32 + 28 * 8 = 256, and text row 25 starts below 24 cells.
        const int top = 24 * GraphicsCellHeight();
        int shown = 0;
        for (int y = top; y < height; ++y) {
            for (int x = 32; x < 256; ++x) {
                const int c = GraphicsPoint(x, y);
                // The text lookup above would also succeed for letters drawn in the background
                // colour, so lit pixels are counted as well.
                shown += c != 0 && (!ega || c != GraphicsBackground());
            }
        }
        EXPECT_GT(shown, 100);

        // C, then P again with the printer back: the plot and its result line
        // come back after C, and the second P prints them, not the question.
        PrinterSimulateOffline(true);
        HeadlessKeys("PC");
        ASSERT_EQ(HeadlessRun(PolarPlot), -1);
        EXPECT_EQ(HeadlessGraphicsText(24, 1, 80), resultRow);
        EXPECT_EQ(HeadlessGraphicsText(25, 1, 80), std::string(80, ' '));
        std::vector<uint8_t> now(plot.size());
        GraphicsReadRect(0, 0, 639, height - 1, now.data());
        EXPECT_TRUE(now == plot);
        // The capture is not emptied between the EGA and the CGA pass, so only bytes added from
        // here on are searched.
        const size_t before = HeadlessPrinterBytes().size();
        PrinterSimulateOffline(false);
        HeadlessKeys("P");
        // The last PolarPlot run was cut off at its question with the plot still on the screen, so
        // the question is asked again directly.
        EXPECT_EQ(HeadlessRun([] { PrintOrContinue(24, 51); }), 0);
        const std::string printed = HeadlessPrinterBytes().substr(before);
        // The expected bands come from the pixels read before any printer question appeared, so
        // remains of the question in the printout would break the match.
        const std::string bands = PlotBitImage(plot.data(), height, State.IbmPrinter != False);
        EXPECT_NE(printed.find(bands), std::string::npos);
        EXPECT_EQ(ScreenMode(), TextMode);
    }
}

TEST_F(PlotPrintTest, PrinterNotReadyContinueThenCReturnsToText) {
    EnterGraphics(false);
    PrinterSimulateOffline(true);
    // P finds the printer off, C gives up the print, and the small c then answers the plot's own
    // question, which is back.
    HeadlessKeys("PCc");
    EXPECT_EQ(HeadlessRun([] { PrintOrContinue(25, 10); }), 0);
    EXPECT_EQ(HeadlessPrinterBytes(), "");
    EXPECT_EQ(ScreenMode(), TextMode);
}

// An error handler that switches the printer on before it asks for a retry, so the repeated output
// succeeds without a question or a key.
ErrorAction PrinterBackThenRetry(int) {
    PrinterSimulateOffline(false);
    return ErrorAction::Retry;
}

TEST_F(PlotPrintTest, PrinterNotReadyRetrySendsEveryByteOnce) {
    EnterGraphics(true);
    State.IbmPrinter = False;
    GraphicsPixel(0, 349, 4);
    InstallErrorHandler(PrinterBackThenRetry);
    PrinterSimulateOffline(true);
    HeadlessRun([] { PrintPlot(); });
    const std::string bytes = HeadlessPrinterBytes();
    const Bands bands = Split(bytes, false, 350);
    // The exact comparison also catches a header sent twice, once before the failure and once by
    // the retry.
    EXPECT_EQ(bands.Before,
              "\r\nPRINTED 12-20-2026  21:30:00\r\n\x1b"
              "A\x07\r\n\r\n\r\n\r\n\r\n");
    ASSERT_EQ(bands.Lines.size(), 80u);
    // Pixel x = 0 in the bottom row is the high bit of the first data byte, right after the 13
    // bytes of margin and command.
    EXPECT_EQ(bands.Lines[0][13], '\x80');
    EXPECT_EQ(bands.After,
              "\r\n\r\n\r\n\r\n\r\n\x1b"
              "A\x0c\r\n");
    EXPECT_EQ(State.ErrorFlag, False);
}

}  // namespace
