// How the graphics screen reaches a terminal: braille cells (or ASCII shades),
// sixel images and kitty graphics protocol images, and the start-up queries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/graphics_view.h"
#include "platform/terminal.h"
#include "platform/testing.h"
#include "tests/support/headless.h"

#ifdef KORVANE_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// A terminal screen rebuilt from the bytes: cursor moves, SGR colours and
// UTF-8 characters.
struct Cell {
    std::string Text = " ";
    std::string Fore;  // the last foreground SGR parameters
    std::string Back;
};

struct Screen {
    int Rows, Columns;
    std::vector<Cell> Cells;
    Cell& At(int row, int col) { return Cells[(row - 1) * Columns + (col - 1)]; }
};

Screen Replay(const std::string& bytes, int rows, int columns) {
    Screen s{rows, columns, std::vector<Cell>(static_cast<size_t>(rows) * columns)};
    int row = 1, col = 1;
    std::string fore, back;
    for (size_t i = 0; i < bytes.size();) {
        if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t j = i + 2;
            while (j < bytes.size() && !isalpha(static_cast<unsigned char>(bytes[j]))) ++j;
            std::string params = bytes.substr(i + 2, j - i - 2);
            char final = bytes[j];
            if (final == 'H') {
                row = std::atoi(params.c_str());
                col = std::atoi(params.substr(params.find(';') + 1).c_str());
            } else if (final == 'm') {
                // Split into one colour each: 0 resets, 3x/9x/38;..., 4x/10x/48;...
                std::vector<std::string> parts;
                size_t p = 0;
                while (p <= params.size()) {
                    size_t q = params.find(';', p);
                    if (q == std::string::npos) q = params.size();
                    parts.push_back(params.substr(p, q - p));
                    p = q + 1;
                }
                for (size_t k = 0; k < parts.size(); ++k) {
                    const std::string& v = parts[k];
                    auto take = [&](size_t n) {
                        std::string out = v;
                        for (size_t m = 1; m <= n && k + m < parts.size(); ++m) {
                            out += ";" + parts[k + m];
                        }
                        k += n;
                        return out;
                    };
                    if (v == "0" || v.empty()) {
                        fore.clear();
                        back.clear();
                    } else if (v == "38") {
                        fore = take(parts[k + 1] == "5" ? 2 : 4);
                    } else if (v == "48") {
                        back = take(parts[k + 1] == "5" ? 2 : 4);
                    } else if (v[0] == '3' || v[0] == '9') {
                        fore = v;
                    } else {
                        back = v;
                    }
                }
            }
            i = j + 1;
            continue;
        }
        size_t len = 1;
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0xF0)
            len = 4;
        else if (c >= 0xE0)
            len = 3;
        else if (c >= 0xC0)
            len = 2;
        if (row >= 1 && row <= rows && col >= 1 && col <= columns) {
            s.At(row, col) = Cell{bytes.substr(i, len), fore, back};
        }
        ++col;
        i += len;
    }
    return s;
}

std::string Braille(int dots) {
    int code = 0x2800 + dots;
    std::string out;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

class GraphicsViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        unsetenv("KORVANE_GRAPHICS");
    }
    void TearDown() override {
        ResetGraphics();
        HeadlessStop();
    }
};

// At 80x25 the picture keeps its 4:3 shape: 67 cells wide, 25 high, starting
// at column 7; a dot covers about 4.8 x 3.5 pixels.
constexpr int Left = 7;

TEST_F(GraphicsViewTest, BrailleDotsOfSmallBlocks) {
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    Screen empty = Replay(
        RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::TrueColour), 25, 80);
    for (const Cell& c : empty.Cells) {
        EXPECT_EQ(c.Text, " ");
        EXPECT_EQ(c.Back, "48;2;0;0;170");  // the background colour on entry
    }
    GraphicsPixel(0, 0, 14);      // top-left dot of the first cell
    GraphicsPixel(5, 4, 14);      // second column, second row of dots
    GraphicsPixel(639, 349, 12);  // bottom-right dot of the last cell
    Screen s = Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::TrueColour),
                      25, 80);
    EXPECT_EQ(s.At(1, Left).Text, Braille(0x01 | 0x10));
    EXPECT_EQ(s.At(1, Left).Fore, "38;2;255;255;85");
    EXPECT_EQ(s.At(25, Left + 66).Text, Braille(0x80));
    EXPECT_EQ(s.At(25, Left + 66).Fore, "38;2;255;85;85");
    EXPECT_EQ(s.At(1, Left - 1).Text, " ");
    EXPECT_EQ(s.At(1, Left + 1).Text, " ");
    int lit = 0;
    for (const Cell& c : s.Cells) lit += c.Text != " ";
    EXPECT_EQ(lit, 2);
}

// The graphics view shows a PC colour exactly as the text view does, in every
// colour mode (in 256 colours the grey ramp is nearer to the greys than the
// cube).
TEST_F(GraphicsViewTest, ColoursAsTheTextViewShowsThem) {
    SetColours(7, 0);
    SetScreenMode(EgaMode);
    struct Case {
        int Colour;
        ColourMode Mode;
        const char* Fore;
    };
    const Case cases[] = {
        {8, ColourMode::Cube256, "38;5;240"},  {7, ColourMode::Cube256, "38;5;248"},
        {12, ColourMode::Cube256, "38;5;203"}, {12, ColourMode::Ansi16, "91"},
        {1, ColourMode::Ansi16, "34"},         {6, ColourMode::TrueColour, "38;2;170;85;0"},
    };
    for (const Case& c : cases) {
        GraphicsPixel(0, 0, c.Colour);
        Screen s = Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, c.Mode), 25, 80);
        EXPECT_EQ(s.At(1, Left).Fore, c.Fore) << c.Colour;
        const std::string text = AttributeSgr(c.Colour, c.Mode);
        EXPECT_EQ(text.substr(0, 4 + std::string(c.Fore).size()), "\x1b[0;" + std::string(c.Fore))
            << c.Colour;
    }
}

TEST_F(GraphicsViewTest, ColourZeroAndTheBackgroundColourAreNotLit) {
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    GraphicsLine(0, 100, 639, 100, 1);  // drawn in the background colour itself
    GraphicsLine(0, 200, 639, 200, 0);
    std::string out = RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::Ansi16);
    Screen s = Replay(out, 25, 80);
    for (const Cell& c : s.Cells) EXPECT_EQ(c.Text, " ");
}

TEST_F(GraphicsViewTest, EachCellTakesItsStrongestColour) {
    SetScreenMode(EgaMode);
    // One cell covers x 0..9, y 0..13: three pixels of red, one of yellow.
    GraphicsPixel(0, 0, 4);
    GraphicsPixel(1, 0, 4);
    GraphicsPixel(2, 0, 4);
    GraphicsPixel(8, 12, 14);
    Screen s =
        Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::Ansi16), 25, 80);
    EXPECT_EQ(s.At(1, Left).Fore, "31");  // red, in ANSI numbering
    EXPECT_EQ(s.At(1, Left).Text, Braille(0x01 | 0x80));
}

TEST_F(GraphicsViewTest, TwoColourScreenShowsLitPixelsWhite) {
    SetScreenMode(CgaMode);
    GraphicsLine(0, 0, 639, 0, 1);
    Screen s =
        Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::Ansi16), 25, 80);
    for (int c = Left; c < Left + 67; ++c) {
        EXPECT_EQ(s.At(1, c).Text, Braille(0x01 | 0x08)) << c;
        EXPECT_EQ(s.At(1, c).Fore, "97");
    }
}

TEST_F(GraphicsViewTest, TextOnTheTwoColourScreenShowsWhite) {
    SetScreenMode(CgaMode);
    GraphicsText(1, 1, "A", 14);
    Screen s =
        Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::Ansi16), 25, 80);
    EXPECT_EQ(s.At(1, Left).Text, "A");
    EXPECT_EQ(s.At(1, Left).Fore, "97");
}

TEST_F(GraphicsViewTest, TextOnTheGraphicsScreenShowsAsCharacters) {
    SetScreenMode(EgaMode);
    GraphicsText(3, 1, "GAIN 7.1 dBi", 15);
    GraphicsText(20, 70, "H-PLANE", 14);
    Screen s =
        Replay(RenderGraphics(GraphicsStyle::Braille, 25, 80, true, ColourMode::Ansi16), 25, 80);
    std::string row3;
    for (int c = Left; c < Left + 12; ++c) row3 += s.At(3, c).Text;
    EXPECT_EQ(row3, "GAIN 7.1 dBi");
    EXPECT_EQ(s.At(3, Left).Fore, "97");
    // Column 70 of 80 falls in cell 7 + 69 * 67 / 80 = 64.
    std::string row20;
    for (int c = 64; c < 71; ++c) row20 += s.At(20, c).Text;
    EXPECT_EQ(row20, "H-PLANE");
    EXPECT_EQ(s.At(20, 64).Fore, "93");
}

// Texts keep their letters side by side and stay apart from each other at
// every size of the picture: a run is never spread out, and a run that would
// touch the one before it starts one blank after it.
TEST_F(GraphicsViewTest, TextRunsStayReadableAtEverySize) {
    SetScreenMode(EgaMode);
    GraphicsText(1, 2, "E-PLANE   GAIN 9.2 dBi   F/B 18.4 dB", 15);
    GraphicsText(25, 2, "PRINT OR CONTINUE (P/C) ?", 15);
    struct Size {
        int Rows, Columns;
    };
    for (Size size : std::vector<Size>{{25, 80}, {40, 100}, {60, 200}, {24, 60}}) {
        SCOPED_TRACE(std::to_string(size.Rows) + "x" + std::to_string(size.Columns));
        Screen s = Replay(RenderGraphics(GraphicsStyle::Braille, size.Rows, size.Columns, true,
                                         ColourMode::Ansi16),
                          size.Rows, size.Columns);
        auto row = [&](int r) {
            std::string text;
            for (int c = 1; c <= size.Columns; ++c) text += s.At(r, c).Text;
            return text;
        };
        std::string top = row(1);
        EXPECT_NE(top.find("E-PLANE"), std::string::npos) << top;
        EXPECT_NE(top.find("GAIN 9.2 dBi"), std::string::npos) << top;
        EXPECT_NE(top.find("F/B 18.4 dB"), std::string::npos) << top;
        EXPECT_NE(top.find("dBi "), std::string::npos) << top;
        std::string all;
        for (int r = 2; r <= size.Rows; ++r) all += row(r) + "\n";
        EXPECT_NE(all.find("PRINT OR CONTINUE (P/C) ?"), std::string::npos) << all;
    }
}

// The frequency labels of the sweeps reach the last column of the graphics
// screen; squeezed into the picture's cells they still show every label whole.
TEST_F(GraphicsViewTest, LabelsNearTheRightEdgeStayWhole) {
    struct Case {
        const char* Name;
        int Column;  // of the second copy, 0 for none
        const char* Labels;
    };
    const Case cases[] = {
        {"sweep", 41, "144.00         146.00         148.00"},
        {"sweep above 1 GHz", 41, "1290.0         1300.0         1310.0"},
        {"overall", 0,
         "140.00 141.00 142.00  143.00 144.00 145.00  146.00 147.00 148.00  149.00 150.00"},
    };
    struct Size {
        int Rows, Columns;
    };
    for (const Case& c : cases) {
        SetScreenMode(EgaMode);
        GraphicsText(12, 1, c.Labels, 15);
        if (c.Column) GraphicsText(12, c.Column, c.Labels, 15);
        // A trace through the labels' row, drawn over the blanks between them.
        GraphicsLine(0, 11 * 14 + 7, 639, 11 * 14 + 7, 14);
        std::vector<std::string> labels;
        {
            std::string all = c.Labels, word;
            for (char ch : all + " ") {
                if (ch != ' ') {
                    word += ch;
                } else if (!word.empty()) {
                    labels.push_back(word);
                    word.clear();
                }
            }
        }
        for (Size size : std::vector<Size>{{25, 80}, {24, 80}, {40, 100}, {60, 200}}) {
            SCOPED_TRACE(std::string(c.Name) + " " + std::to_string(size.Rows) + "x" +
                         std::to_string(size.Columns));
            Screen s = Replay(RenderGraphics(GraphicsStyle::Braille, size.Rows, size.Columns, true,
                                             ColourMode::Ansi16),
                              size.Rows, size.Columns);
            std::string row;
            for (int r = 1; r <= size.Rows; ++r) {
                std::string text;
                for (int col = 1; col <= size.Columns; ++col) text += s.At(r, col).Text;
                if (text.find(labels[0]) != std::string::npos) row = " " + text + " ";
            }
            ASSERT_FALSE(row.empty());
            // Every label whole, each copy in order, apart from its neighbours.
            size_t at = 0;
            for (int copy = 0; copy < (c.Column ? 2 : 1); ++copy) {
                for (const std::string& label : labels) {
                    at = row.find(label, at);
                    ASSERT_NE(at, std::string::npos) << label << " in [" << row << "]";
                    at += label.size() + 1;
                }
            }
            // Where they are squeezed, the labels moved in from the edge keep a
            // blank between them.
            if (!c.Column && size.Columns == 80) {
                EXPECT_NE(row.find("148.00 149.00 150.00"), std::string::npos) << row;
            }
        }
        SetScreenMode(TextMode);
    }
}

TEST_F(GraphicsViewTest, AsciiShadesOutsideUtf8) {
    SetScreenMode(EgaMode);
    for (int y = 0; y < 14; ++y) GraphicsLine(0, y, 8, y, 15);  // the whole first cell
    GraphicsPixel(20, 0, 15);                                   // one dot of the third
    std::string out = RenderGraphics(GraphicsStyle::Braille, 25, 80, false, ColourMode::Ansi16);
    for (unsigned char c : out) EXPECT_LT(c, 0x80);
    Screen s = Replay(out, 25, 80);
    EXPECT_EQ(s.At(1, Left).Text, "#");
    EXPECT_EQ(s.At(1, Left + 2).Text, ".");
    EXPECT_EQ(s.At(1, Left + 1).Text, " ");
}

TEST_F(GraphicsViewTest, FillsOtherTerminalSizes) {
    SetScreenMode(EgaMode);
    GraphicsPixel(639, 349, 15);
    // A wide terminal: the height decides, 50 rows give 133 cells.
    Screen wide =
        Replay(RenderGraphics(GraphicsStyle::Braille, 50, 200, true, ColourMode::Ansi16), 50, 200);
    int left = (200 - 133) / 2 + 1;
    EXPECT_EQ(wide.At(50, left + 132).Text, Braille(0x80));
    // A tall terminal: the width decides.
    Screen tall =
        Replay(RenderGraphics(GraphicsStyle::Braille, 60, 40, true, ColourMode::Ansi16), 60, 40);
    EXPECT_EQ(tall.At(15, 40).Text, Braille(0x80));
}

// A minimal sixel reader: the raster size, the colour registers and the
// pixels (register numbers).
struct SixelImage {
    int Width = 0, Height = 0;
    std::map<int, std::string> Registers;
    std::vector<int> Pixels;
    int At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

SixelImage ReadSixel(const std::string& bytes) {
    SixelImage img;
    size_t start = bytes.find("\x1bP");
    size_t q = bytes.find('q', start);
    size_t end = bytes.find("\x1b\\", q);
    EXPECT_NE(start, std::string::npos);
    EXPECT_NE(end, std::string::npos);
    if (start == std::string::npos || end == std::string::npos) return img;
    std::string body = bytes.substr(q + 1, end - q - 1);
    size_t i = 0;
    auto number = [&] {
        int n = 0;
        while (i < body.size() && isdigit(static_cast<unsigned char>(body[i]))) {
            n = n * 10 + (body[i++] - '0');
        }
        return n;
    };
    if (body[i] == '"') {
        ++i;
        number();
        ++i;
        number();
        ++i;
        img.Width = number();
        ++i;
        img.Height = number();
    }
    img.Pixels.assign(static_cast<size_t>(img.Width) * img.Height, -1);
    int colour = 0, x = 0, band = 0;
    while (i < body.size()) {
        char c = body[i];
        if (c == '#') {
            ++i;
            colour = number();
            if (i < body.size() && body[i] == ';') {
                size_t j = i;
                while (j < body.size() &&
                       (body[j] == ';' || isdigit(static_cast<unsigned char>(body[j]))))
                    ++j;
                img.Registers[colour] = body.substr(i + 1, j - i - 1);
                i = j;
            }
        } else if (c == '$') {
            x = 0;
            ++i;
        } else if (c == '-') {
            x = 0;
            band += 6;
            ++i;
        } else {
            int repeat = 1;
            if (c == '!') {
                ++i;
                repeat = number();
                c = body[i];
            }
            int bits = c - 63;
            for (int r = 0; r < repeat; ++r, ++x) {
                for (int k = 0; k < 6; ++k) {
                    if ((bits >> k) & 1 && x < img.Width && band + k < img.Height) {
                        img.Pixels[static_cast<size_t>(band + k) * img.Width + x] = colour;
                    }
                }
            }
            ++i;
        }
    }
    return img;
}

TEST_F(GraphicsViewTest, SixelImageOfTheFramebuffer) {
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    GraphicsLine(0, 175, 639, 175, 14);
    GraphicsLine(320, 0, 320, 349, 12);
    std::string out = RenderGraphics(GraphicsStyle::Sixel, 25, 80, true, ColourMode::Ansi16);
    SixelImage img = ReadSixel(out);
    ASSERT_GT(img.Width, 0);
    // The 4:3 shape of the display.
    EXPECT_NEAR(static_cast<double>(img.Width) / img.Height, 4.0 / 3.0, 0.02);
    EXPECT_EQ(img.Registers[1], "2;0;0;66");
    EXPECT_EQ(img.Registers[14], "2;100;100;33");
    EXPECT_EQ(img.Registers[12], "2;100;33;33");
    // Every pixel is painted; the lines land in the middle of the picture.
    int yellowRow = -1;
    for (int y = 0; y < img.Height; ++y) {
        if (img.At(1, y) == 14) yellowRow = y;
    }
    EXPECT_NEAR(yellowRow, img.Height / 2, 2);
    for (int x = 0; x < img.Width; ++x) {
        if (std::abs(x - img.Width / 2) > 2) {
            EXPECT_EQ(img.At(x, yellowRow), 14) << x;
        }
    }
    int redColumn = -1;
    for (int x = 0; x < img.Width; ++x) {
        if (img.At(x, 1) == 12) redColumn = x;
    }
    EXPECT_NEAR(redColumn, img.Width / 2, 2);
    for (int y = 0; y < img.Height; ++y) {
        for (int x = 0; x < img.Width; ++x) {
            int c = img.At(x, y);
            ASSERT_TRUE(c == 1 || c == 12 || c == 14) << x << "," << y << " " << c;
        }
    }
}

TEST_F(GraphicsViewTest, SixelPictureInAWiderWindowStandsOnTheBackgroundColour) {
    // 120 x 25 cells of 8 x 16 pixels: a 512 x 384 picture over columns
    // 29-92 of rows 1-24; the cells beside and below it are blank in blue,
    // the background of the graphics screen, not in the terminal's colours.
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    const std::string out = RenderGraphics(GraphicsStyle::Sixel, 25, 120, true, ColourMode::Ansi16);
    const size_t image = out.find("\x1bP");
    ASSERT_NE(image, std::string::npos);
    const std::string before = out.substr(0, image);
    EXPECT_EQ(before.rfind("\x1b[0;44m", 0), 0u) << before.substr(0, 12);
    const std::string blanks28(28, ' ');
    EXPECT_NE(before.find("\x1b[1;1H" + blanks28 + "\x1b["), std::string::npos);
    EXPECT_NE(before.find("\x1b[24;93H" + blanks28 + "\x1b["), std::string::npos);
    EXPECT_NE(before.find("\x1b[25;1H" + std::string(120, ' ')), std::string::npos);
    EXPECT_EQ(before.find("\x1b[0m"), before.size() - 4 - std::string("\x1b[1;29H").size());
    SixelImage img = ReadSixel(out);
    EXPECT_EQ(img.Width, 512);
    EXPECT_EQ(img.Height, 384);

    // True colour: the same blue as the picture's colour 0.
    const std::string tc =
        RenderGraphics(GraphicsStyle::Sixel, 25, 120, true, ColourMode::TrueColour);
    EXPECT_EQ(tc.rfind("\x1b[0;48;2;0;0;170m", 0), 0u) << tc.substr(0, 24);
}

TEST_F(GraphicsViewTest, SixelKeepsTextAsPixels) {
    SetScreenMode(EgaMode);
    GraphicsText(1, 1, "WWWWWWWW", 15);
    SixelImage img =
        ReadSixel(RenderGraphics(GraphicsStyle::Sixel, 25, 80, true, ColourMode::Ansi16));
    int white = 0;
    for (int c : img.Pixels) white += c == 15;
    EXPECT_GT(white, 50);
}

// A kitty graphics protocol transmission as the protocol documents it: APC
// strings ESC _ G <key=value,...> ; <base64> ESC \, the first carrying the
// control keys, each but the last with m=1 and a payload of 4096 bytes or a
// multiple of 4, the last with m=0.
struct KittyImage {
    std::map<std::string, std::string> Keys;  // of the first chunk
    std::string Rgb;                          // the payload decoded
    bool DeletedFirst = false;
    bool WellFormed = true;
    int Chunks = 0;
    int Byte(int x, int y, int k) const {
        int width = std::stoi(Keys.at("s"));
        return static_cast<uint8_t>(Rgb[(static_cast<size_t>(y) * width + x) * 3 + k]);
    }
};

std::string Base64Decode(const std::string& text, bool& ok) {
    std::string out;
    ok = text.size() % 4 == 0;
    uint32_t v = 0;
    int bits = 0;
    for (char c : text) {
        int d;
        if (c >= 'A' && c <= 'Z')
            d = c - 'A';
        else if (c >= 'a' && c <= 'z')
            d = c - 'a' + 26;
        else if (c >= '0' && c <= '9')
            d = c - '0' + 52;
        else if (c == '+')
            d = 62;
        else if (c == '/')
            d = 63;
        else if (c == '=')
            break;
        else {
            ok = false;
            break;
        }
        v = (v << 6) | static_cast<uint32_t>(d);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((v >> bits) & 0xff);
        }
    }
    return out;
}

KittyImage ReadKitty(const std::string& bytes) {
    KittyImage img;
    const std::string remove = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
    img.DeletedFirst = bytes.compare(0, remove.size(), remove) == 0;
    std::string payload;
    bool last = false;
    for (size_t at = bytes.find("\x1b_G", img.DeletedFirst ? remove.size() : 0);
         at != std::string::npos; at = bytes.find("\x1b_G", at + 1)) {
        size_t semi = bytes.find(';', at);
        size_t end = bytes.find("\x1b\\", at);
        if (semi == std::string::npos || end == std::string::npos || semi > end || last) {
            img.WellFormed = false;
            break;
        }
        std::map<std::string, std::string> keys;
        std::string control = bytes.substr(at + 3, semi - at - 3);
        for (size_t p = 0; p <= control.size();) {
            size_t comma = control.find(',', p);
            if (comma == std::string::npos) comma = control.size();
            std::string pair = control.substr(p, comma - p);
            size_t eq = pair.find('=');
            if (eq == std::string::npos)
                img.WellFormed = false;
            else
                keys[pair.substr(0, eq)] = pair.substr(eq + 1);
            p = comma + 1;
        }
        std::string chunk = bytes.substr(semi + 1, end - semi - 1);
        if (img.Chunks == 0) {
            img.Keys = keys;
        } else if (keys.size() != 1) {
            img.WellFormed = false;  // later chunks carry only m
        }
        last = keys["m"] == "0";
        if (!last && (keys["m"] != "1" || chunk.size() % 4 != 0 || chunk.size() > 4096)) {
            img.WellFormed = false;
        }
        payload += chunk;
        ++img.Chunks;
    }
    if (!last) img.WellFormed = false;
    bool ok = false;
    img.Rgb = Base64Decode(payload, ok);
    if (!ok) img.WellFormed = false;
    if (img.Keys.count("o")) {
#ifdef KORVANE_HAVE_ZLIB
        // RFC 1950 zlib data of the s x v x 3 bytes.
        uLongf size = 640 * 480 * 3;
        std::string raw(size, '\0');
        if (img.Keys["o"] != "z" ||
            uncompress(reinterpret_cast<Bytef*>(raw.data()), &size,
                       reinterpret_cast<const Bytef*>(img.Rgb.data()), img.Rgb.size()) != Z_OK) {
            img.WellFormed = false;
        }
        raw.resize(size);
        img.Rgb = raw;
#else
        img.WellFormed = false;
#endif
    }
    return img;
}

TEST_F(GraphicsViewTest, KittyImageOfTheFramebuffer) {
    SetColours(7, 1);
    SetScreenMode(EgaMode);
    GraphicsLine(0, 175, 639, 175, 14);
    GraphicsPixel(10, 20, 12);
    // A busy patch, so that even compressed the picture takes several chunks.
    for (int y = 200; y < 340; ++y) {
        for (int x = 400; x < 640; ++x) GraphicsPixel(x, y, (x * 7 + y * y * 13 + x * y) % 16);
    }
    const std::string out = RenderGraphics(GraphicsStyle::Kitty, 25, 80, true, ColourMode::Ansi16);
    KittyImage img = ReadKitty(out);
    ASSERT_TRUE(img.WellFormed);
    EXPECT_TRUE(img.DeletedFirst);  // the picture before it goes first
    EXPECT_GT(img.Chunks, 1);
    EXPECT_EQ(img.Keys["a"], "T");   // transmit and show
    EXPECT_EQ(img.Keys["f"], "24");  // RGB
    EXPECT_EQ(img.Keys["i"], "1");
    EXPECT_EQ(img.Keys["q"], "2");  // no answers to read
    EXPECT_EQ(img.Keys["C"], "1");  // the cursor does not move
    EXPECT_EQ(img.Keys["s"], "640");
    EXPECT_EQ(img.Keys["v"], "350");
    ASSERT_EQ(img.Rgb.size(), 640u * 350 * 3);
    // The cells it covers keep the 4:3 shape and stay clear of the last row.
    const int columns = std::stoi(img.Keys["c"]), rows = std::stoi(img.Keys["r"]);
    EXPECT_LE(columns, 80);
    EXPECT_LE(rows, 24);
    EXPECT_NEAR(columns * 8.0 / (rows * 16.0), 4.0 / 3.0, 0.05);
    // The framebuffer's own pixels in the PC colours: background blue.
    struct Probe {
        int X, Y, R, G, B;
    } probes[] = {{0, 0, 0, 0, 170},
                  {300, 175, 255, 255, 85},
                  {10, 20, 255, 85, 85},
                  {639, 349, 0, 0, 170},
                  {401, 201, 255, 85, 255}};
    for (const Probe& p : probes) {
        EXPECT_EQ(img.Byte(p.X, p.Y, 0), p.R) << p.X << "," << p.Y;
        EXPECT_EQ(img.Byte(p.X, p.Y, 1), p.G) << p.X << "," << p.Y;
        EXPECT_EQ(img.Byte(p.X, p.Y, 2), p.B) << p.X << "," << p.Y;
    }
}

TEST_F(GraphicsViewTest, KittyPictureIsRemovedWhenTheGraphicsScreenIsLeft) {
    EXPECT_EQ(LeaveGraphics(GraphicsStyle::Kitty), "\x1b_Ga=d,d=I,i=1,q=2\x1b\\");
    EXPECT_EQ(LeaveGraphics(GraphicsStyle::Sixel), "");
    EXPECT_EQ(LeaveGraphics(GraphicsStyle::Braille), "");
}

TEST_F(GraphicsViewTest, ForcedStyle) {
    setenv("KORVANE_GRAPHICS", "sixel", 1);
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Sixel);
    setenv("KORVANE_GRAPHICS", "braille", 1);
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Braille);
    setenv("KORVANE_GRAPHICS", "kitty", 1);
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Kitty);
    unsetenv("KORVANE_GRAPHICS");
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Braille);
}

// A pseudo terminal stands for the terminal; a thread answers the query.
struct Pty {
    int Master = -1, Slave = -1;
    Pty() {
        Master = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(Master);
        unlockpt(Master);
        Slave = open(ptsname(Master), O_RDWR | O_NOCTTY);
        termios t;
        tcgetattr(Slave, &t);
        cfmakeraw(&t);
        tcsetattr(Slave, TCSANOW, &t);
    }
    ~Pty() {
        close(Slave);
        close(Master);
    }
};

GraphicsStyle AskWithReply(const std::string& reply, std::string& query, bool& leftover,
                           std::string* received = nullptr) {
    Pty pty;
    std::thread terminal([&] {
        char buffer[256];
        pollfd pfd{pty.Master, POLLIN, 0};
        if (poll(&pfd, 1, 2000) > 0) {
            ssize_t n = read(pty.Master, buffer, sizeof buffer);
            if (n > 0) query.assign(buffer, static_cast<size_t>(n));
        }
        if (!reply.empty()) {
            ssize_t w = write(pty.Master, reply.data(), reply.size());
            (void)w;
        }
    });
    std::string bytes;
    GraphicsStyle style = DetectGraphicsStyle(pty.Slave, pty.Slave, bytes);
    if (received) *received = bytes;
    terminal.join();
    pollfd pfd{pty.Slave, POLLIN, 0};
    leftover = poll(&pfd, 1, 0) > 0;
    return style;
}

TEST_F(GraphicsViewTest, DeviceAttributesQuery) {
    std::string query;
    bool leftover = true;
    EXPECT_EQ(AskWithReply("\x1b[?62;4;9;22c", query, leftover), GraphicsStyle::Sixel);
    // The kitty graphics query (a 1x1 RGB image, id 31, not stored), then the
    // device attributes.
    EXPECT_EQ(query, "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c");
    EXPECT_FALSE(leftover);  // the reply never reaches the keyboard
    EXPECT_EQ(AskWithReply("\x1b[?62;9;22c", query, leftover), GraphicsStyle::Braille);
    EXPECT_FALSE(leftover);
    EXPECT_EQ(AskWithReply("\x1b[?64;14c", query, leftover), GraphicsStyle::Braille);
    // No answer at all: the question gives up on its own.
    EXPECT_EQ(AskWithReply("", query, leftover), GraphicsStyle::Braille);
    EXPECT_FALSE(leftover);
}

TEST_F(GraphicsViewTest, KittyAnswerBeforeTheDeviceAttributes) {
    const std::string ok = "\x1b_Gi=31;OK\x1b\\";
    struct Case {
        std::string Reply;
        GraphicsStyle Expected;
    } cases[] = {
        {ok + "\x1b[?62;22c", GraphicsStyle::Kitty},
        {ok + "\x1b[?62;4;22c", GraphicsStyle::Sixel},  // sixel where both work
        {"\x1b_Gi=31;EINVAL:bad\x1b\\\x1b[?62;22c", GraphicsStyle::Braille},
        {"\x1b[?62;22c", GraphicsStyle::Braille},
    };
    for (const Case& c : cases) {
        std::string query, received;
        bool leftover = true;
        EXPECT_EQ(AskWithReply(c.Reply, query, leftover, &received), c.Expected) << c.Reply;
        EXPECT_FALSE(leftover);
        // The keyboard is handed the device attributes reply only.
        EXPECT_EQ(
            received,
            "\x1b[?62;" + std::string(c.Expected == GraphicsStyle::Sixel ? "4;" : "") + "22c");
    }
}

}  // namespace
