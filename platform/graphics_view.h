// How the presenter shows the graphics screen on a terminal: as a sixel image
// where the terminal can show one, otherwise as braille (or ASCII) cells.
#pragma once

#include <string>

#include "platform/escape_codes.h"

enum class GraphicsStyle { Braille, Sixel };

// KORVANE_GRAPHICS=sixel|braille forces the style; otherwise the terminal is
// asked for its device attributes (ESC [ c) on fdIn/fdOut and sixel is used
// when it answers with attribute 4. Never waits more than about 100 ms; the
// reply is consumed here and never reaches the keyboard.
GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut);
// The same, handing back every byte read while waiting (the reply, and any
// keys typed meanwhile) so that the caller can pass the keys on.
GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut, std::string& received);

// The bytes that draw the current framebuffer (graphics.h) on a terminal of
// termRows x termColumns cells, cursor moves included, from the top-left.
// utf8 false: braille falls back to ASCII shades.
std::string RenderGraphics(GraphicsStyle style, int termRows, int termColumns, bool utf8,
                           ColourMode colours);
