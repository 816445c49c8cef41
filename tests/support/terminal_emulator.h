// A small terminal for the tests: it plays the bytes a program sends to an
// xterm-like terminal into a grid of cells (character, colours, blink) and a
// cursor, so that a test can compare what a terminal would show with what the
// program meant. It knows the sequences the presenter sends: cursor position
// (CSI r;c H), erase (CSI 2 J), SGR colours (16 ANSI, 256 indexed, 24-bit),
// blink, cursor shown and hidden, automatic wrap and the alternate screen,
// the device attributes query; UTF-8 or single-byte text; CR, LF, BS and
// BEL. Anything else is noted as a problem, never skipped silently.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EmulatedColour {
    bool IsDefault = true;  // the terminal's own colour (SGR 0, 39, 49)
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const EmulatedColour&) const = default;
};

struct EmulatedCell {
    char32_t Char = U' ';
    EmulatedColour Foreground, Background;
    bool Blink = false;
};

struct EmulatedTerminal {
    int Rows = 0, Columns = 0;
    std::vector<EmulatedCell> Cells;
    int CursorRow = 1, CursorColumn = 1;  // from 1
    bool CursorVisible = true;
    bool AutoWrap = true;
    bool AlternateScreen = false;
    bool Utf8 = true;
    // The pen: what the next character is written with.
    EmulatedColour Foreground, Background;
    bool Blink = false;
    bool WrapPending = false;
    // Bytes of an unfinished sequence or character, kept for the next Feed.
    std::string Partial;
    // Sequences and bytes this terminal does not know, in the order seen.
    std::vector<std::string> Problems;
};

// A terminal of rows x columns showing blanks in its own colours, the cursor
// shown at the top left. utf8 false: every byte is one character.
EmulatedTerminal MakeEmulatedTerminal(int rows, int columns, bool utf8);
// Plays bytes into the terminal.
void EmulatorFeed(EmulatedTerminal& terminal, const std::string& bytes);
// The cell at row r, column c (from 1).
const EmulatedCell& EmulatorCell(const EmulatedTerminal& terminal, int row, int column);

// The RGB of xterm's colour n (0..255): the 16 ANSI colours (0 black, 1 red,
// 2 green, 3 brown, 4 blue, 5 magenta, 6 cyan, 7 light grey, 8..15 their
// bright forms, in the VGA shades), the 6 x 6 x 6 cube and the grey ramp.
EmulatedColour XtermColour(int n);
