// The terminal presenter's rendering: pure functions that turn a picture of
// the text screen into the bytes a terminal shows it with, so that they can be
// checked without a terminal. The presenter itself is started with
// StartTerminal (platform/lifecycle.h) and runs inside the platform; its face
// for the platform's own files is platform/terminal_internal.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/escape_codes.h"
#include "platform/graphics_view.h"

// ---- Rendering (pure) ----

// A picture of the text screen: TextFrame (platform/console.h).

// The colour mode for these COLORTERM and TERM values (either may be null).
ColourMode ColourModeFor(const char* colorTerm, const char* term);
// The SGR sequence that sets an attribute (background x 16 + foreground, bit 7
// blink) completely.
std::string AttributeSgr(int attribute, ColourMode colours);
// What a cell's character is shown as: UTF-8 (code 0 as a blank), or in a
// locale without UTF-8 an ASCII stand-in for line, block and other characters.
std::string CellText(uint8_t code, bool utf8);

// The bytes that turn a terminal showing `shown` into one showing `next`:
// only the cells that differ, then the cursor. shown == nullptr: the whole
// frame, from a cleared terminal. Nothing when the frames are equal.
std::string RenderTextFrame(const TextFrame* shown, const TextFrame& next, ColourMode colours,
                            bool utf8);

// The one-line notice of a terminal smaller than 80 x 25, cut to its width.
std::string TooSmallNotice(int termColumns);
