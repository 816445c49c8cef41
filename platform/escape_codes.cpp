/*
 * Builds as strings the cursor, colour and sixel sequences that depend on values. A PC colour
 * number goes through ColourParams, which picks 16-colour, 256-colour or RGB parameters by mode;
 * the result is bare parameters, so a caller can join several with ";" before Sgr wraps them.
 * Nothing here writes to the terminal or keeps state between calls.
 */
#include "platform/escape_codes.h"

namespace {

const Rgb PcPalette[16] = {
    {0, 0, 0},     {0, 0, 170},     {0, 170, 0},    {0, 170, 170},   {170, 0, 0},   {170, 0, 170},
    {170, 85, 0},  {170, 170, 170}, {85, 85, 85},   {85, 85, 255},   {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255},  {255, 255, 85}, {255, 255, 255},
};

// Squared distance, enough for comparing; the uint8_t components promote to int, so negative
// differences are fine.
int Distance(const Rgb& a, int r, int g, int b) {
    return (a.R - r) * (a.R - r) + (a.G - g) * (a.G - g) + (a.B - b) * (a.B - b);
}

std::string RgbParams(const Rgb& c) {
    return std::to_string(c.R) + ';' + std::to_string(c.G) + ';' + std::to_string(c.B);
}

// SGR parameters of a PC colour as foreground (30..37, 90..97, 38;...) or
// background (40..47, 100..107, 48;...).
std::string ColourParams(int pcColour, ColourMode colours, bool background) {
    const std::string select = background ? "48" : "38";
    switch (colours) {
        case ColourMode::TrueColour:
            return select + ";2;" + RgbParams(PcColour(pcColour));
        case ColourMode::Cube256:
            return select + ";5;" + std::to_string(Cube256Index(pcColour));
        case ColourMode::Ansi16:
            break;
    }
    const int ansi = AnsiColourIndex(pcColour);
    const int normal = background ? 40 : 30, bright = background ? 100 : 90;
    // PC colour 12 becomes ANSI 9, so its foreground is 90 + 9 - 8 = 91.
    return std::to_string(ansi < 8 ? normal + ansi : bright + ansi - 8);
}

}  // namespace

Rgb PcColour(int colour) {
    // Only the low four bits count, so any int stays inside the table.
    return PcPalette[colour & 15];
}

int AnsiColourIndex(int pcColour) {
    int c = pcColour & 15;
    // Bits 0 and 2 swap, while green and the bright bit stay: 6 (brown) becomes 3.
    return (c & 8) | ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2);
}

int Cube256Index(int pcColour) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    const Rgb& want = PcColour(pcColour);
    int best = 16, bestDistance = 1 << 30;
    // Starts at 16 because terminals let users redefine 0..15. On a tie the lower index wins;
    // colour 7 (170,170,170) gets grey 248, which is 168 in each component.
    for (int i = 16; i < 256; ++i) {
        int r, g, b;
        if (i < 232) {
            r = levels[(i - 16) / 36];
            g = levels[(i - 16) / 6 % 6];
            b = levels[(i - 16) % 6];
        } else {
            r = g = b = 8 + 10 * (i - 232);
        }
        int d = Distance(want, r, g, b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void AppendCursorTo(std::string& out, int row, int column) {
    out += "\x1b[";
    out += std::to_string(row);
    // A missing column means 1 to the terminal, so it can be left out.
    if (column != 1) {
        out += ';';
        out += std::to_string(column);
    }
    out += 'H';
}

std::string CursorToRowColumn(int row, int column) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

std::string Sgr(const std::string& params) {
    return "\x1b[" + params + "m";
}

std::string ForegroundParams(int pcColour, ColourMode colours) {
    return ColourParams(pcColour, colours, false);
}

std::string BackgroundParams(int pcColour, ColourMode colours) {
    return ColourParams(pcColour, colours, true);
}

std::string SixelRaster(int width, int height) {
    return "\"1;1;" + std::to_string(width) + ";" + std::to_string(height);
}

std::string SixelDefineColour(int index, const Rgb& colour) {
    // Integer division rounds down: 170 becomes 66 percent.
    return "#" + std::to_string(index) + ";2;" + std::to_string(colour.R * 100 / 255) + ";" +
           std::to_string(colour.G * 100 / 255) + ";" + std::to_string(colour.B * 100 / 255);
}

std::string SixelUseColour(int index) {
    return "#" + std::to_string(index);
}

std::string SixelRun(int count, char sixel) {
    // At three the repeat form is no shorter than the plain characters.
    if (count >= 4) return "!" + std::to_string(count) + sixel;
    // A zero or negative count gives an empty string.
    return std::string(static_cast<size_t>(count > 0 ? count : 0), sixel);
}
