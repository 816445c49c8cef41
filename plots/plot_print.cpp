#include "plots/plot_print.h"

#include <cctype>
#include <vector>

#include "core/design_state.h"
#include "core/printed_header.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "platform/printer.h"

namespace {

constexpr char Esc = 27;
constexpr int Bands = 80;
constexpr const char* LeftMargin = "         ";  // 9 blanks before every band

// One printer operation; false when it failed and the user chose Continue.
bool Sent() {
    return State.ErrorFlag == False;
}

std::string BandSpacing(int height) {
    return std::string{Esc, 'A', static_cast<char>(height == 350 ? 7 : 8)};
}

std::string ApplySpacing() {
    return std::string{Esc, '2'};
}

// ESC "K" n1 n2: n1 + 256 n2 columns follow.
std::string BitImageCommand(int height) {
    const int columns = height == 350 ? 350 : 400;
    return std::string{Esc, 'K', static_cast<char>(columns % 256),
                       static_cast<char>(columns / 256)};
}

// The data of band b: one byte per screen row from the bottom up, its top
// pin the leftmost pixel; every byte twice on the 640x200 screen.
std::string BandData(const uint8_t* pixels, int height, int band) {
    const bool ega = height == 350;
    std::string data;
    data.reserve(ega ? 350 : 400);
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * 640 + band * 8;
        unsigned byte = 0;
        for (int i = 0; i < 8; ++i) {
            const bool dot = ega ? (row[i] & 4) != 0 : row[i] != 0;
            if (dot) byte |= 0x80u >> i;
        }
        data += static_cast<char>(byte);
        if (!ega) data += static_cast<char>(byte);
    }
    return data;
}

std::string Band(const uint8_t* pixels, int height, int band) {
    return LeftMargin + BitImageCommand(height) + BandData(pixels, height, band);
}

// One piece of the bit image as the printer is sent it: its bytes, whether a
// line end follows them, and whether it is a band (the screen is kept up to
// date after each band).
struct PrintPiece {
    std::string Bytes;
    bool LineEnd;
    bool IsBand;
};

// The bit image after the header: the band spacing, five blank lines, the
// bands, five blank lines and the normal spacing.
std::vector<PrintPiece> BitImagePieces(const uint8_t* pixels, int height, bool ibmPrinter) {
    std::vector<PrintPiece> pieces;
    pieces.push_back({BandSpacing(height), false, false});
    if (ibmPrinter) pieces.push_back({ApplySpacing(), false, false});
    for (int i = 0; i < 5; ++i) pieces.push_back({"", true, false});
    for (int b = 0; b < Bands; ++b) pieces.push_back({Band(pixels, height, b), true, true});
    for (int i = 0; i < 5; ++i) pieces.push_back({"", true, false});
    pieces.push_back({std::string{Esc, 'A', 12}, true, false});
    if (ibmPrinter) pieces.push_back({ApplySpacing(), false, false});
    return pieces;
}

// The whole print; returns at the first piece the user gave up on.
void SendPlot(const uint8_t* pixels, int height) {
    for (const std::string& line : PrintedHeaderLines()) {
        PrinterWriteLine(line);
        if (!Sent()) return;
    }
    PrinterSetWidth(255);
    for (const PrintPiece& piece : BitImagePieces(pixels, height, State.IbmPrinter != False)) {
        if (piece.LineEnd) {
            PrinterWriteLine(piece.Bytes);
        } else {
            PrinterWrite(piece.Bytes);
        }
        if (!Sent()) return;
        if (piece.IsBand) MaybePresent();
    }
}

bool IsKey(const std::string& key, char letter) {
    return key.size() == 1 && std::toupper(static_cast<unsigned char>(key[0])) == letter;
}

}  // namespace

std::string PlotBitImage(const uint8_t* pixels, int height, bool ibmPrinter) {
    std::string bytes;
    for (const PrintPiece& piece : BitImagePieces(pixels, height, ibmPrinter)) {
        bytes += piece.Bytes;
        if (piece.LineEnd) bytes += "\r\n";
    }
    return bytes;
}

void PrintPlot() {
    const int height = GraphicsHeight();
    if (height != 350 && height != 200) return;
    // The picture as it is now: an error message shown over the plot while
    // the printer is asked again does not get into the printed bands.
    std::vector<uint8_t> pixels(static_cast<size_t>(640) * height);
    GraphicsReadRect(0, 0, 639, height - 1, pixels.data());
    State.ErrorFlag = False;
    SendPlot(pixels.data(), height);
    PrinterSetWidth(80);
    PrinterClose();
}

void PrintOrContinue() {
    PrintText(PrintOrContinueQuestion);
    for (;;) {
        const std::string key = WaitKey();
        if (IsKey(key, 'P')) {
            // A printer question shown over the plot gives the screen back
            // as it was: the plot with its result line and this question.
            const GraphicsPicture plot = SaveGraphicsPicture();
            PrintPlot();
            RestoreGraphicsPicture(plot);
            if (State.ErrorFlag == False) break;
        } else if (IsKey(key, 'C')) {
            break;
        }
    }
    SetScreenMode(TextMode);
}

void PrintOrContinue(int row, int column) {
    PlaceCursor(row, column);
    PrintOrContinue();
}
