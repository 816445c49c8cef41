// The text screen model: 80 x 25 cells of a code page 437 character and an
// attribute, the cursor, the current colours and the border colour.
#include "platform/console.h"

#include <cstring>

#include "platform/frames.h"
#include "platform/graphics.h"
#include "platform/testing.h"

namespace {

// Rows and columns count from 1, while the cell arrays run from 0, row after row; Index converts
// between them.
struct Screen {
    uint8_t Chars[ScreenCells];
    uint8_t Attrs[ScreenCells];
    int Row = 1;
    int Column = 1;  // 81: the last column was written, the next character wraps
    bool Visible = false;
    int Fore = 7;    // 0..15, plus 16 for blink
    int Back = 0;    // 0..7
    int Border = 0;  // 0..7
};

Screen screen;
bool initialised = false;

// Row 2, column 1 is cell 80. Nothing is checked here: column 81 would give the first cell of the
// next row, so callers wrap or check first.
int Index(int row, int column) {
    return (row - 1) * ScreenColumns + (column - 1);
}

// Blink goes to bit 7, the background to bits 4 to 6 and the foreground to the low four:
// foreground 30 on background 1 gives 0x9E.
int CurrentAttribute() {
    return ((screen.Fore & 16) ? 0x80 : 0) | ((screen.Back & 7) << 4) | (screen.Fore & 15);
}

void FillBlank(int from, int count, uint8_t attribute) {
    std::memset(screen.Chars + from, ' ', count);
    std::memset(screen.Attrs + from, attribute, count);
}

void EnsureInitialised() {
    if (initialised) return;
    initialised = true;
    FillBlank(0, ScreenCells, 0x07);
}

// Rows 1-24 move up one row; row 24 becomes blank in the current colours.
void ScrollUp() {
    constexpr int last = 24;
    // Rows 2 to 24 are copied over rows 1 to 23. The ranges overlap, hence memmove; row 25 is not
    // touched.
    std::memmove(screen.Chars, screen.Chars + ScreenColumns, (last - 1) * ScreenColumns);
    std::memmove(screen.Attrs, screen.Attrs + ScreenColumns, (last - 1) * ScreenColumns);
    FillBlank(Index(last, 1), ScreenColumns, static_cast<uint8_t>(CurrentAttribute()));
}

// The cursor to the start of the next row: rows 1-24 scroll when it is on row
// 24; on row 25 it stays on row 25.
void NewLine() {
    screen.Column = 1;
    if (screen.Row < 24) {
        ++screen.Row;
    } else if (screen.Row == 24) {
        // In a graphics mode nothing scrolls and the cursor goes back to the start of row 24, so
        // later text is drawn there again.
        if (ScreenMode() == TextMode) ScrollUp();
    }
}

int Clamp(int value, int low, int high) {
    return value < low ? low : value > high ? high : value;
}

void PrintCells(const std::string& text) {
    const uint8_t attribute = static_cast<uint8_t>(CurrentAttribute());
    for (unsigned char c : text) {
        // The wrap waits for the next character. Text that exactly fills a row leaves the column
        // at 81, and a following line end then moves down one row, not two.
        if (screen.Column > ScreenColumns) {
            if (screen.Row == ScreenRows) return;  // nothing past the last cell, no scrolling
            NewLine();
        }
        int i = Index(screen.Row, screen.Column);
        screen.Chars[i] = c;
        screen.Attrs[i] = attribute;
        ++screen.Column;
    }
}

// In a graphics mode the text goes into the framebuffer in the current
// foreground colour, one row piece at a time; the cells are left alone.
void PrintGraphics(const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (screen.Column > ScreenColumns) {
            if (screen.Row == ScreenRows) return;
            NewLine();
        }
        // At column 75 there is room for 6 characters. After the wrap above the room is at least
        // 1, so every round makes progress.
        size_t room = static_cast<size_t>(ScreenColumns - screen.Column + 1);
        std::string piece = text.substr(pos, room);
        GraphicsText(screen.Row, screen.Column, piece, screen.Fore & 15);
        screen.Column += static_cast<int>(piece.size());
        pos += piece.size();
    }
}

}  // namespace

void ResetTextScreen() {
    // This zeroes the cells as well as restoring the defaults, so the flag must be cleared for
    // EnsureInitialised to fill them with blanks again.
    screen = Screen{};
    initialised = false;
    EnsureInitialised();
}

void SetScreenMode(int mode) {
    if (mode != CgaMode && mode != EgaMode) mode = TextMode;
    // Read before the switch, because the cells are cleared only on a return from graphics;
    // setting text mode while in text mode keeps them.
    const int previous = ScreenMode();
    SwitchFramebuffer(mode, CurrentBack() & 7);
    if (mode == TextMode && previous != TextMode) ClearScreen();
}

void ClearScreen() {
    // Must come before the fill: a first initialisation in a later call would overwrite it with
    // blanks of attribute 0x07.
    EnsureInitialised();
    FillBlank(0, ScreenCells, static_cast<uint8_t>(CurrentAttribute()));
    screen.Row = 1;
    screen.Column = 1;
    MaybePresent();
}

void SetColours(int fore, int back) {
    // Five bits are kept so that the blink bit, 16, survives beside the 16 colours.
    screen.Fore = fore & 31;
    screen.Back = back & 7;
}

void SetColours(int fore, int back, int border) {
    SetColours(fore, back);
    screen.Border = border & 7;
}

// Clamping to column 80 means that placing the cursor also drops a pending wrap.
void PlaceCursor(int row, int column) {
    screen.Row = Clamp(row, 1, ScreenRows);
    screen.Column = Clamp(column, 1, ScreenColumns);
}

void PlaceCursor(int row, int column, bool visible) {
    PlaceCursor(row, column);
    screen.Visible = visible;
}

void ShowCursor(bool visible) {
    screen.Visible = visible;
}

void PrintText(const std::string& text, bool endLine) {
    EnsureInitialised();
    if (ScreenMode() == TextMode) {
        PrintCells(text);
    } else {
        PrintGraphics(text);
    }
    if (endLine) NewLine();
    MaybePresent();
}

void PrintNumber(float value, bool endLine) {
    PrintText(PrintedNumber(value), endLine);
}

void PrintUsing(const std::string& picture, const std::vector<PictureValue>& values, bool endLine) {
    PrintText(FormatPicture(picture, values), endLine);
}

// Writes cells directly, leaving the cursor and current colours alone. Text runs on into the next
// row; characters before the first cell are skipped and those past the last are dropped. Row 1,
// column -1 starts at -2 and loses two characters.
void PutText(const std::string& text, int row, int column, int attribute) {
    EnsureInitialised();
    long start = static_cast<long>(row - 1) * ScreenColumns + (column - 1);
    for (size_t k = 0; k < text.size(); ++k) {
        long i = start + static_cast<long>(k);
        if (i < 0) continue;
        if (i >= ScreenCells) break;
        screen.Chars[i] = static_cast<uint8_t>(text[k]);
        screen.Attrs[i] = static_cast<uint8_t>(attribute);
    }
    MaybePresent();
}

// A position off the screen gives 0, whereas ScreenRowText gives a row of blanks for a bad row.
uint8_t ScreenChar(int row, int column) {
    EnsureInitialised();
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return 0;
    return screen.Chars[Index(row, column)];
}

uint8_t ScreenAttr(int row, int column) {
    EnsureInitialised();
    if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return 0;
    return screen.Attrs[Index(row, column)];
}

std::string ScreenRowText(int row) {
    EnsureInitialised();
    if (row < 1 || row > ScreenRows) return std::string(ScreenColumns, ' ');
    return std::string(reinterpret_cast<const char*>(screen.Chars + Index(row, 1)), ScreenColumns);
}

int CursorRow() {
    return screen.Row;
}
int CursorColumn() {
    // A pending wrap, column 81, is reported as column 80, so callers get a column on the screen.
    return screen.Column > ScreenColumns ? ScreenColumns : screen.Column;
}
bool CursorVisible() {
    return screen.Visible;
}
int CurrentFore() {
    return screen.Fore;
}
int CurrentBack() {
    return screen.Back;
}
int BorderColour() {
    return screen.Border;
}

// Copies the cells, so later printing does not alter the frame; both of its arrays must hold
// ScreenCells bytes.
void CaptureTextFrame(TextFrame& frame) {
    EnsureInitialised();
    std::memcpy(frame.Chars, screen.Chars, ScreenCells);
    std::memcpy(frame.Attrs, screen.Attrs, ScreenCells);
    frame.CursorRow = screen.Row;
    frame.CursorColumn = CursorColumn();
    frame.CursorVisible = screen.Visible;
}
