/*
 * Keeps one in-memory screen for the graphics modes, one colour number per pixel, and draws lines,
 * points, ellipses and font text into it. SwitchFramebuffer sizes the pixels for a mode; until
 * then the drawing calls change no pixel. Each drawing call turns real coordinates into pixels,
 * reduces the colour for the mode, writes through Plot, which clips, and then asks for a frame
 * with MaybePresent. Text is also recorded cell by cell, so that a view can show real characters.
 * The last point reached is shared state: GraphicsLineTo starts from it.
 */
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/font.h"
#include "platform/frames.h"
#include "platform/number_form.h"
#include "platform/testing.h"

namespace {

constexpr int Width = 640;
constexpr double EgaAspect = 0.729;
constexpr double CgaAspect = 0.4167;

struct PlacedCell {
    uint8_t Char = 0;
    uint8_t Colour = 0;
};

// Pixels holds Width x Height bytes in a graphics mode and is empty, with Height 0, in text mode.
// Plot and GraphicsPoint index it on that basis, so mode, height and pixels must change together.
struct GraphicsScreen {
    int Mode = TextMode;
    int Height = 0;
    int Background = 0;
    std::vector<uint8_t> Pixels;
    int LastX = 0;
    int LastY = 0;
    PlacedCell Text[GraphicsTextRows][GraphicsTextColumns];
};

GraphicsScreen Screen;

// Real coordinate to pixel; values far outside the screen are held to a range
// that still draws (and clips) correctly without overflowing an int.
int ToPixel(double v) {
    // NaN and infinities cannot be rounded to an int, so they become a point far off the screen,
    // which Plot drops.
    if (!std::isfinite(v)) return -100000;
    v = std::clamp(v, -1.0e6, 1.0e6);
    return RoundHalfEven(v);
}

// Only the low four bits count, so 16 is stored as 0. On the two-colour screen what remains
// becomes 0 or 1: 14 gives 1.
uint8_t StoredColour(int colour) {
    int c = colour & 15;
    if (Screen.Mode == CgaMode) return c != 0 ? 1 : 0;
    return static_cast<uint8_t>(c);
}

void Plot(int x, int y, uint8_t colour) {
    if (Screen.Mode == TextMode) return;
    if (x < 0 || y < 0 || x >= Width || y >= Screen.Height) return;
    Screen.Pixels[static_cast<size_t>(y) * Width + x] = colour;
}

// dy is kept negative, so err weighs both axes in one sum. From (0,0) to (3,1) err starts at 2 and
// the pixels are (0,0), (1,0), (2,1), (3,1). Coordinates from ToPixel lie at most 2000000 apart on
// an axis, so the step limit does not cut such a line short.
void DrawLine(int x1, int y1, int x2, int y2, uint8_t colour) {
    // Bresenham, both ends included.
    long dx = std::labs(static_cast<long>(x2) - x1), dy = -std::labs(static_cast<long>(y2) - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long err = dx + dy;
    int x = x1, y = y1;
    // Only the part that can be on the screen is walked pixel by pixel.
    for (long steps = 0; steps <= 4000000; ++steps) {
        Plot(x, y, colour);
        if (x == x2 && y == y2) break;
        long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void ClearText() {
    for (auto& row : Screen.Text) {
        for (auto& cell : row) cell = PlacedCell{};
    }
}

}  // namespace

void SwitchFramebuffer(int mode, int background) {
    // An unknown mode number counts as text mode.
    if (mode != CgaMode && mode != EgaMode) mode = TextMode;
    Screen.Mode = mode;
    ClearText();
    Screen.LastX = Screen.LastY = 0;
    if (mode == TextMode) {
        Screen.Height = 0;
        Screen.Pixels.clear();
        return;
    }
    Screen.Height = mode == EgaMode ? 350 : 200;
    Screen.Pixels.assign(static_cast<size_t>(Width) * Screen.Height, 0);
    Screen.Background = background & 7;
    // The middle of the screen, as after a mode switch on the PC.
    Screen.LastX = Width / 2;
    Screen.LastY = Screen.Height / 2;
}

int ScreenMode() {
    return Screen.Mode;
}

int GraphicsWidth() {
    return Screen.Mode == TextMode ? 0 : Width;
}

int GraphicsHeight() {
    return Screen.Height;
}

void GraphicsLine(double x1, double y1, double x2, double y2, int colour) {
    int ax = ToPixel(x1), ay = ToPixel(y1), bx = ToPixel(x2), by = ToPixel(y2);
    DrawLine(ax, ay, bx, by, StoredColour(colour));
    // The end point is kept unclipped, so a following GraphicsLineTo leaves from the true position
    // even when it is off the screen.
    Screen.LastX = bx;
    Screen.LastY = by;
    MaybePresent();
}

void GraphicsLineTo(double x, double y, int colour) {
    int bx = ToPixel(x), by = ToPixel(y);
    DrawLine(Screen.LastX, Screen.LastY, bx, by, StoredColour(colour));
    Screen.LastX = bx;
    Screen.LastY = by;
    MaybePresent();
}

void GraphicsPixel(double x, double y, int colour) {
    int px = ToPixel(x), py = ToPixel(y);
    Plot(px, py, StoredColour(colour));
    Screen.LastX = px;
    Screen.LastY = py;
    MaybePresent();
}

void GraphicsCircle(double x, double y, double radius, int colour) {
    int cx = ToPixel(x), cy = ToPixel(y);
    // The centre becomes the last point before the checks, so it moves even when no outline is
    // drawn.
    Screen.LastX = cx;
    Screen.LastY = cy;
    if (Screen.Mode == TextMode || !std::isfinite(radius)) return;
    double aspect = Screen.Mode == EgaMode ? EgaAspect : CgaAspect;
    // The sign of the radius is ignored, and the cap bounds the two loops below. On 640x350 a
    // radius of 150 gives ry = 109.35, so iry is 109.
    double rx = std::min(std::fabs(radius), 1.0e5);
    double ry = rx * aspect;
    int irx = RoundHalfEven(rx), iry = RoundHalfEven(ry);
    uint8_t c = StoredColour(colour);
    auto plot4 = [&](int dx, int dy) {
        Plot(cx + dx, cy + dy, c);
        Plot(cx - dx, cy + dy, c);
        Plot(cx + dx, cy - dy, c);
        Plot(cx - dx, cy - dy, c);
    };
    // Walk both axes so that the outline has no gaps where it is steep or flat.
    for (int dx = 0; dx <= irx; ++dx) {
        // irx may round above rx: 2.6 gives 3, and t is then about 1.15. The max with 0 keeps the
        // square root from a negative argument. A positive irx also means rx is not 0, so the
        // division is sound.
        double t = irx > 0 ? static_cast<double>(dx) / rx : 0;
        int dy = RoundHalfEven(ry * std::sqrt(std::max(0.0, 1 - t * t)));
        plot4(dx, dy);
    }
    for (int dy = 0; dy <= iry; ++dy) {
        double t = iry > 0 ? static_cast<double>(dy) / ry : 0;
        int dx = RoundHalfEven(rx * std::sqrt(std::max(0.0, 1 - t * t)));
        plot4(dx, dy);
    }
    MaybePresent();
}

int GraphicsPoint(int x, int y) {
    if (Screen.Mode == TextMode) return 0;
    if (x < 0 || y < 0 || x >= Width || y >= Screen.Height) return 0;
    return Screen.Pixels[static_cast<size_t>(y) * Width + x];
}

void GraphicsText(int row, int column, const std::string& text, int colour) {
    if (Screen.Mode == TextMode) return;
    int cellHeight = GraphicsCellHeight();
    uint8_t c = StoredColour(colour);
    int r = row, col = column;
    for (unsigned char ch : text) {
        // Text past column 80 goes on at column 1 of the next row, and text past row 25 is
        // dropped. Characters left of column 1 or above row 1 are not drawn but still advance the
        // column.
        if (col > GraphicsTextColumns) {
            col = 1;
            ++r;
        }
        if (r > GraphicsTextRows) break;
        if (r >= 1 && col >= 1) {
            int top = (r - 1) * cellHeight, left = (col - 1) * 8;
            for (int y = 0; y < cellHeight; ++y) {
                uint8_t bits = FontRow(ch, y, cellHeight);
                for (int x = 0; x < 8; ++x) {
                    // Unset font bits write colour 0, so the cell replaces whatever was drawn
                    // under it.
                    Plot(left + x, top + y, (bits & (0x80 >> x)) ? c : 0);
                }
            }
            PlacedCell& cell = Screen.Text[r - 1][col - 1];
            // A blank, a character outside the printable range or text in colour 0 clears the
            // cell's record, which is how writing blanks over a label removes it from the text
            // view too.
            bool shown = ch > 32 && ch < 127 && c != 0;
            cell.Char = shown ? ch : 0;
            cell.Colour = shown ? c : 0;
        }
        ++col;
    }
    MaybePresent();
}

// The corners may come in any order and both are included, so out needs room for (|x2 - x1| + 1) x
// (|y2 - y1| + 1) bytes. Pixels off the screen are written as 0.
void GraphicsReadRect(int x1, int y1, int x2, int y2, uint8_t* out) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x) *out++ = static_cast<uint8_t>(GraphicsPoint(x, y));
    }
}

// Null in text mode. The pointer must be fetched again after a mode switch or reset, which refill
// or empty the vector behind it.
const uint8_t* GraphicsFramebuffer() {
    return Screen.Pixels.empty() ? nullptr : Screen.Pixels.data();
}

int GraphicsBackground() {
    return Screen.Background;
}

// Unlike SwitchFramebuffer to text mode, this also sets the background back to 0.
void ResetGraphics() {
    Screen.Mode = TextMode;
    Screen.Height = 0;
    Screen.Background = 0;
    Screen.Pixels.clear();
    Screen.LastX = Screen.LastY = 0;
    ClearText();
}

uint8_t GraphicsTextChar(int row, int column) {
    if (row < 1 || row > GraphicsTextRows || column < 1 || column > GraphicsTextColumns) return 0;
    return Screen.Text[row - 1][column - 1].Char;
}

int GraphicsTextColour(int row, int column) {
    if (row < 1 || row > GraphicsTextRows || column < 1 || column > GraphicsTextColumns) return 0;
    return Screen.Text[row - 1][column - 1].Colour;
}

int GraphicsCellHeight() {
    if (Screen.Mode == EgaMode) return 14;
    if (Screen.Mode == CgaMode) return 8;
    return 0;
}

// In text mode only the mode is filled in. Otherwise the cells go out row by row, 25 x 80 = 2000
// entries in each list, the order RestoreGraphicsPicture reads them in.
GraphicsPicture SaveGraphicsPicture() {
    GraphicsPicture picture;
    picture.Mode = Screen.Mode;
    if (Screen.Mode == TextMode) return picture;
    picture.Pixels = Screen.Pixels;
    for (const auto& row : Screen.Text) {
        for (const PlacedCell& cell : row) {
            picture.TextChars.push_back(cell.Char);
            picture.TextColours.push_back(cell.Colour);
        }
    }
    return picture;
}

void RestoreGraphicsPicture(const GraphicsPicture& picture) {
    // The size check keeps Pixels in step with Height. Background and the last point are not part
    // of the picture and stay as they are.
    if (Screen.Mode == TextMode || picture.Mode != Screen.Mode ||
        picture.Pixels.size() != Screen.Pixels.size()) {
        return;
    }
    Screen.Pixels = picture.Pixels;
    size_t i = 0;
    for (auto& row : Screen.Text) {
        for (PlacedCell& cell : row) {
            cell.Char = picture.TextChars[i];
            cell.Colour = picture.TextColours[i];
            ++i;
        }
    }
    MaybePresent();
}
