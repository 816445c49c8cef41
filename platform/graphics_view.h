// How the presenter shows the graphics screen on a terminal: as a sixel image
// where the terminal can show one, else as an image through the kitty graphics
// protocol where it speaks that, otherwise as braille (or ASCII) cells.
#pragma once

#include <string>

#include "platform/escape_codes.h"

enum class GraphicsStyle { Braille, Sixel, Kitty };

// KORVANE_GRAPHICS=sixel|kitty|braille forces the style; otherwise the
// terminal is sent a kitty graphics query and then asked for its device
// attributes (ESC [ c) on fdIn/fdOut: sixel when the attributes list 4, else
// kitty when the query was answered OK before them, else braille. Never waits
// more than about 100 ms; the replies are consumed here and never reach the
// keyboard.
GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut);
// The same, handing back every byte read while waiting (the device attributes
// reply, and any keys typed meanwhile; the kitty answer taken out) so that the
// caller can pass the keys on.
GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut, std::string& received);

// The bytes that draw the current framebuffer (graphics.h) on a terminal of
// termRows x termColumns cells, cursor moves included, from the top-left.
// utf8 false: braille falls back to ASCII shades.
std::string RenderGraphics(GraphicsStyle style, int termRows, int termColumns, bool utf8,
                           ColourMode colours);

// What leaving the graphics screen must send before the text screen is
// painted: the kitty picture lies above the cells and is removed; sixel and
// braille pictures are simply painted over ("").
std::string LeaveGraphics(GraphicsStyle style);
