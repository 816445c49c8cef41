// The text screen, keyboard and speaker of the machine KORVANE runs on.
// Everything above the platform writes to this model only; a presenter shows
// it on the real terminal, and the headless driver reads it in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/frames.h"
#include "platform/keys.h"
#include "platform/number_form.h"

constexpr int ScreenRows = 25;
constexpr int ScreenColumns = 80;

// ---- Text screen (rows and columns from 1) ----

// Every cell blank in the current colours; cursor to row 1, column 1.
void ClearScreen();
// Current colours for later output; foreground 0-15 (plus 16 for blink),
// background 0-7. The border colour is kept for the presenter.
void SetColours(int fore, int back);
void SetColours(int fore, int back, int border);
// Next console output starts there.
void PlaceCursor(int row, int column);
void PlaceCursor(int row, int column, bool visible);
void ShowCursor(bool visible);
// Printing at the cursor in the current colours. Printing past column 80 wraps
// to the next row; on row 25 nothing scrolls. endLine moves to the start of
// the next row (scrolling rows 1-24 up when it is below row 24).
void PrintText(const std::string& text, bool endLine = false);
// General number form plus one blank.
void PrintNumber(float value, bool endLine = false);
// FormatPicture, then PrintText.
void PrintUsing(const std::string& picture, const std::vector<PictureValue>& values,
                bool endLine = false);
// Straight into the cells with this attribute; a text longer than the row
// continues on the next row; nothing is written past row 25, column 80.
// Cursor and current colours unchanged.
void PutText(const std::string& text, int row, int column, int attribute);

// A text attribute: background x 16 + foreground, the background taken AND 7
// so that it never turns on blinking.
constexpr int TextAttribute(int fore, int back) {
    return (back & 7) * 16 + (fore & 15);
}
// A highlight: the two colours swapped, foreground x 16 + background, the
// foreground not masked to 0..7 (a bright one sets the blink bit).
constexpr int SwappedAttribute(int fore, int back) {
    return ((fore & 15) * 16 + (back & 15)) & 0xFF;
}

// The screen modes (platform/graphics.h TextMode, CgaMode, EgaMode). Entering
// a graphics mode clears the framebuffer, and colour 0 shows in the background
// colour current on entry. Back to text: the text screen is cleared and
// repainted.
void SetScreenMode(int mode);

// Reading the model (presenter, tests, and programs that need it).
uint8_t ScreenChar(int row, int column);
uint8_t ScreenAttr(int row, int column);
std::string ScreenRowText(int row);  // the 80 characters of a row, as stored
int CursorRow();
int CursorColumn();
bool CursorVisible();
int CurrentFore();
int CurrentBack();
int BorderColour();

// A picture of the text screen as the presenter shows it.
constexpr int ScreenCells = ScreenRows * ScreenColumns;
struct TextFrame {
    uint8_t Chars[ScreenCells] = {};
    uint8_t Attrs[ScreenCells] = {};
    int CursorRow = 1;     // 1..25
    int CursorColumn = 1;  // 1..80
    bool CursorVisible = false;
};
// The model as it stands now (for the presenter).
void CaptureTextFrame(TextFrame& frame);

// ---- Keyboard ----
// A key is "" (nothing), one character, or two characters: "\0" followed by
// the scan code of an extended key (platform/keys.h).

// Returns a key or "" at once. Shows the latest frame first.
std::string PollKey();
// Returns a key or "" at once without showing a frame first: the check that
// long work (an optimiser run) makes between its steps. Frames still go out
// at most every 30 ms; the next wait for a key shows the final one.
std::string CheckKey();
// Blocks (in the kernel, no busy loop) until a key arrives and returns it.
// Every loop that waits for a key uses this, never a loop around PollKey.
std::string WaitKey();
// One character: an extended key is delivered as two calls, 0 then its scan code.
int WaitChar();
// True when key is the extended key with this scan code.
inline bool IsExtended(const std::string& key, int scan) {
    return key.size() == 2 && key[0] == '\0' && static_cast<unsigned char>(key[1]) == scan;
}

// ---- Sound ----
void Beep();
// Two beeps: how the program says no.
void TwoBeeps();
// A tone of that length in clock ticks (18.2 per second).
void Tone(int hertz, int ticks);

// ---- Frames and pauses ----
// PresentNow, MaybePresent and HoldFrames: platform/frames.h.

// A short pause that lets a drawing step be seen (explode steps); nothing in
// the headless driver.
void PauseMilliseconds(int ms);
// A hold of a message: a pause that ends at once when a key is waiting, so
// that keys typed ahead (a paste) are not slowed down by the messages they
// cause.
void HoldMilliseconds(int ms);
