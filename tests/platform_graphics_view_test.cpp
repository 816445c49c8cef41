// How the graphics screen reaches a terminal: braille cells (or ASCII shades)
// and sixel images, and the device-attributes query.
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
#include "platform/headless.h"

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

TEST_F(GraphicsViewTest, ForcedStyle) {
    setenv("KORVANE_GRAPHICS", "sixel", 1);
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Sixel);
    setenv("KORVANE_GRAPHICS", "braille", 1);
    EXPECT_EQ(DetectGraphicsStyle(-1, -1), GraphicsStyle::Braille);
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

GraphicsStyle AskWithReply(const std::string& reply, std::string& query, bool& leftover) {
    Pty pty;
    std::thread terminal([&] {
        char buffer[16];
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
    GraphicsStyle style = DetectGraphicsStyle(pty.Slave, pty.Slave);
    terminal.join();
    pollfd pfd{pty.Slave, POLLIN, 0};
    leftover = poll(&pfd, 1, 0) > 0;
    return style;
}

TEST_F(GraphicsViewTest, DeviceAttributesQuery) {
    std::string query;
    bool leftover = true;
    EXPECT_EQ(AskWithReply("\x1b[?62;4;9;22c", query, leftover), GraphicsStyle::Sixel);
    EXPECT_EQ(query, "\x1b[c");
    EXPECT_FALSE(leftover);  // the reply never reaches the keyboard
    EXPECT_EQ(AskWithReply("\x1b[?62;9;22c", query, leftover), GraphicsStyle::Braille);
    EXPECT_FALSE(leftover);
    EXPECT_EQ(AskWithReply("\x1b[?64;14c", query, leftover), GraphicsStyle::Braille);
    // No answer at all: the question gives up on its own.
    EXPECT_EQ(AskWithReply("", query, leftover), GraphicsStyle::Braille);
    EXPECT_FALSE(leftover);
}

}  // namespace
