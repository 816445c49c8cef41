// The graphics screen: 640x350 with 16 colours, 640x200 with 2 colours, and
// the text screen. A framebuffer of colour numbers shown by the presenter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int TextMode = 0;
constexpr int CgaMode = 2;  // 640 x 200, 2 colours
constexpr int EgaMode = 9;  // 640 x 350, 16 colours

// The mode is switched by SetScreenMode (platform/console.h), which clears the
// text screen on the way back. Here: the framebuffer for a mode, cleared, with
// colour 0 showing in the background colour (0..7).
void SwitchFramebuffer(int mode, int background);
int ScreenMode();
int GraphicsWidth();   // 640
int GraphicsHeight();  // 350 or 200 (0 in text mode)

// Real coordinates, rounded halves to even.
void GraphicsLine(double x1, double y1, double x2, double y2, int colour);
// From the last point reached.
void GraphicsLineTo(double x, double y, int colour);
void GraphicsPixel(double x, double y, int colour);
// Ellipse: vertical radius = radius x 0.729 (640x350) or x 0.4167 (640x200).
void GraphicsCircle(double x, double y, double radius, int colour);
// Colour of a pixel (0 outside the screen).
int GraphicsPoint(int x, int y);
// Text by row and column (rows of 14 pixels on 640x350, 8 on 640x200) in
// the given colour, drawn into the framebuffer with KORVANE's own font. The
// console's PrintText calls this while a graphics mode is on.
void GraphicsText(int row, int column, const std::string& text, int colour);

// Reads a rectangle of pixels, one colour number per byte, row by row.
void GraphicsReadRect(int x1, int y1, int x2, int y2, uint8_t* out);

// The framebuffer itself (presenter, headless driver): width x height bytes.
const uint8_t* GraphicsFramebuffer();
// The colour colour 0 shows in (the background colour set on entry).
int GraphicsBackground();

// What GraphicsText placed on the graphics screen, cell by cell (rows 1-25,
// columns 1-80 in both graphics modes): the character, or 0 where no text
// stands, and its colour. The braille view shows these as real characters.
constexpr int GraphicsTextRows = 25;
constexpr int GraphicsTextColumns = 80;
uint8_t GraphicsTextChar(int row, int column);
int GraphicsTextColour(int row, int column);
// Pixel height of a text row: 14 on 640x350, 8 on 640x200 (0 in text mode).
int GraphicsCellHeight();

// The graphics screen as it is, pixels and placed texts, to put back after
// something was shown over it for a while (a question on the status row).
struct GraphicsPicture {
    int Mode = TextMode;
    std::vector<uint8_t> Pixels;
    std::vector<uint8_t> TextChars, TextColours;
};
GraphicsPicture SaveGraphicsPicture();
// Puts the saved screen back; nothing happens when the mode changed since.
void RestoreGraphicsPicture(const GraphicsPicture& picture);
