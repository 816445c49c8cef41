/*
 * Interprets the bytes a program writes to a terminal and keeps the screen they would produce as a
 * grid of cells, so tests can look at characters, colours and cursor state. EmulatorFeed splits
 * the stream into controls, escape sequences and characters. Sequences go through Csi, which
 * changes cursor, colours or modes, and characters go to Put, which stamps the current colours
 * into a cell. All state lives in the EmulatedTerminal, including the unfinished tail of one feed,
 * which the next feed completes. Input it does not support is recorded in Problems as readable
 * text, and reading goes on.
 */
#include "tests/support/terminal_emulator.h"

#include <cstdio>

namespace {

// Clears IsDefault, so a black chosen explicitly stays distinct from the terminal's default
// colour. The parts must lie in 0..255, as the casts keep only the low eight bits.
EmulatedColour Colour(int r, int g, int b) {
    EmulatedColour c;
    c.IsDefault = false;
    c.R = static_cast<uint8_t>(r);
    c.G = static_cast<uint8_t>(g);
    c.B = static_cast<uint8_t>(b);
    return c;
}

// Rows and columns count from 1 and are not checked here: with 80 columns, row 2, column 1 is
// index 80.
EmulatedCell& CellAt(EmulatedTerminal& t, int row, int column) {
    return t.Cells[(row - 1) * t.Columns + (column - 1)];
}

std::string Printable(const std::string& bytes) {
    std::string out;
    for (unsigned char b : bytes) {
        if (b == 0x1b) {
            out += "ESC";
        } else if (b < 32 || b >= 127) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "<%02x>", b);
            out += hex;
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

void Put(EmulatedTerminal& t, char32_t ch) {
    // The wrap is carried out only when another character arrives, so filling the last column does
    // not move the cursor down. On the bottom row the cursor returns to column 1 of that same row
    // and overwrites it.
    if (t.WrapPending) {
        t.WrapPending = false;
        t.CursorColumn = 1;
        if (t.CursorRow < t.Rows) ++t.CursorRow;  // (no scrolling: the tests never need it)
    }
    EmulatedCell& cell = CellAt(t, t.CursorRow, t.CursorColumn);
    cell.Char = ch;
    cell.Foreground = t.Foreground;
    cell.Background = t.Background;
    cell.Blink = t.Blink;
    if (t.CursorColumn < t.Columns) {
        // With AutoWrap off neither branch applies, and further characters overwrite the last
        // column.
        ++t.CursorColumn;
    } else if (t.AutoWrap) {
        t.WrapPending = true;  // the cursor stays on the last column until the next character
    }
}

// Splits at semicolons and marks empty fields as -1, so each command can apply its own default:
// "12;;5" gives 12, -1, 5. The result has at least one entry, even for empty text, which is why
// callers may read p[0] unchecked.
std::vector<int> Parameters(const std::string& text, bool& ok) {
    std::vector<int> params;
    ok = true;
    int value = -1;  // -1: empty
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value * 10) + (ch - '0');
            if (value > 100000) ok = false;
        } else if (ch == ';') {
            params.push_back(value);
            value = -1;
        } else {
            ok = false;
        }
    }
    params.push_back(value);
    return params;
}

int Or(int value, int fallback) {
    return value < 0 ? fallback : value;
}

// An extended colour (38;5;n, 38;2;r;g;b and the 48 forms) from params[k] on;
// k is left on its last parameter.
bool ExtendedColour(const std::vector<int>& p, size_t& k, EmulatedColour& colour) {
    // k stands on the 38 or 48; the next parameter picks the form, 5 for a palette index or 2 for
    // red, green and blue. An empty field is -1 and fails the range tests.
    if (k + 1 >= p.size()) return false;
    if (p[k + 1] == 5 && k + 2 < p.size() && p[k + 2] >= 0 && p[k + 2] <= 255) {
        colour = XtermColour(p[k + 2]);
        k += 2;
        return true;
    }
    if (p[k + 1] == 2 && k + 4 < p.size()) {
        for (size_t j = k + 2; j <= k + 4; ++j)
            if (p[j] < 0 || p[j] > 255) return false;
        colour = Colour(p[k + 2], p[k + 3], p[k + 4]);
        k += 4;
        return true;
    }
    return false;
}

// Applies the parameters from left to right; those before an unsupported one keep their effect
// although the result is false.
bool Sgr(EmulatedTerminal& t, const std::vector<int>& p) {
    for (size_t k = 0; k < p.size(); ++k) {
        const int n = Or(p[k], 0);
        if (n == 0) {
            t.Foreground = EmulatedColour{};
            t.Background = EmulatedColour{};
            t.Blink = false;
        } else if (n == 5) {
            t.Blink = true;
        } else if (n == 25) {
            t.Blink = false;
        } else if (n >= 30 && n <= 37) {
            t.Foreground = XtermColour(n - 30);
        } else if (n >= 90 && n <= 97) {
            t.Foreground = XtermColour(n - 90 + 8);
        } else if (n >= 40 && n <= 47) {
            t.Background = XtermColour(n - 40);
        } else if (n >= 100 && n <= 107) {
            t.Background = XtermColour(n - 100 + 8);
        } else if (n == 39) {
            t.Foreground = EmulatedColour{};
        } else if (n == 49) {
            t.Background = EmulatedColour{};
        } else if (n == 38) {
            // ExtendedColour moves k to the last parameter it used and the loop steps past it: in
            // 38;5;196;5 k goes from 0 to 2, and the final 5 is then read as blink.
            if (!ExtendedColour(p, k, t.Foreground)) return false;
        } else if (n == 48) {
            if (!ExtendedColour(p, k, t.Background)) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool PrivateMode(EmulatedTerminal& t, const std::vector<int>& p, bool set) {
    for (int mode : p) {
        if (mode == 25) {
            t.CursorVisible = set;
        } else if (mode == 7) {
            t.AutoWrap = set;
            // A wrap still waiting would otherwise take place at the next character although
            // wrapping is now off.
            if (!set) t.WrapPending = false;
        } else if (mode == 1049) {
            // Only the flag is kept; cells and cursor stay as they are.
            t.AlternateScreen = set;
        } else {
            return false;
        }
    }
    return true;
}

bool Csi(EmulatedTerminal& t, const std::string& body, char final) {
    const bool isPrivate = !body.empty() && body[0] == '?';
    bool ok;
    const std::vector<int> p = Parameters(isPrivate ? body.substr(1) : body, ok);
    if (!ok) return false;
    if (isPrivate) {
        if (final == 'h') return PrivateMode(t, p, true);
        if (final == 'l') return PrivateMode(t, p, false);
        return false;
    }
    switch (final) {
        case 'H':
        case 'f': {
            if (p.size() > 2) return false;
            const int row = Or(p[0], 1), column = p.size() > 1 ? Or(p[1], 1) : 1;
            // Positions off the screen are refused, not clamped, so they show up as a problem. An
            // explicit 0 is refused too, since Or replaces only empty fields.
            if (row < 1 || row > t.Rows || column < 1 || column > t.Columns) return false;
            t.CursorRow = row;
            t.CursorColumn = column;
            t.WrapPending = false;
            return true;
        }
        case 'J':
            // Only the erase of the whole screen is accepted; the cursor does not move.
            if (p.size() != 1 || Or(p[0], 0) != 2) return false;
            for (EmulatedCell& cell : t.Cells) {
                cell = EmulatedCell{};
                cell.Background = t.Background;  // erased in the current background
            }
            return true;
        case 'm':
            return Sgr(t, p);
        case 'c':
            return p.size() == 1 && Or(p[0], 0) == 0;  // the query; its answer is not emulated
        default:
            return false;
    }
}

// The length of a UTF-8 sequence that starts with b, 0 for a byte that
// cannot start one.
int Utf8Length(unsigned char b) {
    if (b < 0x80) return 1;
    // 0xc0 and 0xc1 could only begin overlong forms, and bytes from 0xf5 up would exceed U+10FFFF.
    if (b >= 0xc2 && b < 0xe0) return 2;
    if (b >= 0xe0 && b < 0xf0) return 3;
    if (b >= 0xf0 && b < 0xf5) return 4;
    return 0;
}

}  // namespace

// n must be 0..255: 16 fixed colours, then a 6 x 6 x 6 cube, then greys from 8 (n = 232) to 238 (n
// = 255). For n = 196, i is 180, the levels are 5, 0, 0 and the colour is (255, 0, 0).
EmulatedColour XtermColour(int n) {
    static const int ansi[16][3] = {
        {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},   {0, 0, 170},    {170, 0, 170},
        {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},  {85, 255, 85},  {255, 255, 85},
        {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
    };
    if (n < 16) return Colour(ansi[n][0], ansi[n][1], ansi[n][2]);
    if (n < 232) {
        static const int levels[6] = {0, 95, 135, 175, 215, 255};
        const int i = n - 16;
        return Colour(levels[i / 36], levels[i / 6 % 6], levels[i % 6]);
    }
    const int grey = 8 + 10 * (n - 232);
    return Colour(grey, grey, grey);
}

EmulatedTerminal MakeEmulatedTerminal(int rows, int columns, bool utf8) {
    EmulatedTerminal t;
    t.Rows = rows;
    t.Columns = columns;
    t.Utf8 = utf8;
    t.Cells.assign(static_cast<size_t>(rows) * columns, EmulatedCell{});
    return t;
}

const EmulatedCell& EmulatorCell(const EmulatedTerminal& t, int row, int column) {
    return t.Cells[(row - 1) * t.Columns + (column - 1)];
}

void EmulatorFeed(EmulatedTerminal& t, const std::string& bytes) {
    // A sequence cut off by the end of the previous feed is put in front and read again from its
    // first byte, so output may be split anywhere.
    const std::string in = t.Partial + bytes;
    t.Partial.clear();
    size_t i = 0;
    while (i < in.size()) {
        const unsigned char b = static_cast<unsigned char>(in[i]);
        if (b == 0x1b) {
            if (i + 1 >= in.size()) {
                t.Partial = in.substr(i);
                return;
            }
            if (in[i + 1] != '[') {
                t.Problems.push_back("escape " + Printable(in.substr(i, 2)));
                i += 2;
                continue;
            }
            // The search starts after the '[', which itself lies in the range of final bytes.
            size_t end = i + 2;
            while (end < in.size() && !(in[end] >= 0x40 && in[end] <= 0x7e)) ++end;
            if (end >= in.size()) {
                t.Partial = in.substr(i);
                return;
            }
            const std::string body = in.substr(i + 2, end - i - 2);
            if (!Csi(t, body, in[end])) t.Problems.push_back("sequence " + Printable(in.substr(i, end - i + 1)));
            i = end + 1;
            continue;
        }
        if (b == '\r') {
            t.CursorColumn = 1;
            t.WrapPending = false;
            ++i;
            continue;
        }
        if (b == '\n') {
            // A line feed keeps the column, and on the bottom row it does not scroll.
            if (t.CursorRow < t.Rows) ++t.CursorRow;
            t.WrapPending = false;
            ++i;
            continue;
        }
        if (b == '\b') {
            if (t.CursorColumn > 1) --t.CursorColumn;
            t.WrapPending = false;
            ++i;
            continue;
        }
        if (b == '\a') {
            ++i;
            continue;
        }
        if (b < 32 || b == 127) {
            t.Problems.push_back("control byte " + Printable(in.substr(i, 1)));
            ++i;
            continue;
        }
        if (!t.Utf8) {
            Put(t, b);
            ++i;
            continue;
        }
        const int length = Utf8Length(b);
        if (length == 0) {
            t.Problems.push_back("byte " + Printable(in.substr(i, 1)) + " outside UTF-8");
            ++i;
            continue;
        }
        if (i + length > in.size()) {
            t.Partial = in.substr(i);
            return;
        }
        // The mask leaves the payload bits of the first byte, 0x1f for length 2; c3 a9 gives 3,
        // then 3 * 64 + 0x29 = 0xe9.
        char32_t cp = length == 1 ? b : b & (0x7f >> length);
        bool good = true;
        for (int k = 1; k < length; ++k) {
            const unsigned char more = static_cast<unsigned char>(in[i + k]);
            if ((more & 0xc0) != 0x80) good = false;
            cp = (cp << 6) | (more & 0x3f);
        }
        if (!good) {
            t.Problems.push_back("broken UTF-8 " + Printable(in.substr(i, length)));
            // Only the first byte is skipped, so the bytes after it are read afresh: after e2 41
            // 42 the letters A and B still reach the screen.
            ++i;
            continue;
        }
        Put(t, cp);
        i += length;
    }
}
