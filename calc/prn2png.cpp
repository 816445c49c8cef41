#include "calc/prn2png.h"

#include <algorithm>
#include <cstdio>

#include "calc/common.h"
#include "platform/png_file.h"

namespace {

constexpr char Esc = 27;
constexpr int PinsPerBand = 8;
// A printer file may hold many prints; one plot print is about 30 KB.
constexpr std::uintmax_t LargestPrint = std::uintmax_t{64} << 20;

// The size on paper of a dot of the page (inches): ESC "K" prints 60 columns
// an inch; the 8 rows of a band take the line spacing ESC "A" n (n/72 inch)
// last set before the first band, 8/72 inch when none is set.
void PrintedDotSize(const std::string& bytes, double& dotWidth, double& dotHeight) {
    dotWidth = 1.0 / 60;
    int spacing = 8;
    const size_t firstBand = bytes.find(std::string{Esc, 'K'});
    for (size_t at = bytes.find(std::string{Esc, 'A'}); at != std::string::npos && at < firstBand;
         at = bytes.find(std::string{Esc, 'A'}, at + 1)) {
        const int n = at + 2 < bytes.size() ? static_cast<unsigned char>(bytes[at + 2]) : 0;
        if (n > 0) spacing = n;
    }
    dotHeight = spacing / 72.0 / PinsPerBand;
}

}  // namespace

bool PrintedPage(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& dots,
                 std::string& reason) {
    std::vector<std::string> bands;
    size_t at = 0;
    while ((at = bytes.find(std::string{Esc, 'K'}, at)) != std::string::npos) {
        if (at + 4 > bytes.size()) break;
        const size_t columns = static_cast<unsigned char>(bytes[at + 2]) +
                               256 * static_cast<size_t>(static_cast<unsigned char>(bytes[at + 3]));
        const size_t start = at + 4;
        const size_t length = std::min(columns, bytes.size() - start);
        bands.push_back(bytes.substr(start, length));
        at = start + length;
    }
    width = 0;
    for (const std::string& band : bands) width = std::max(width, static_cast<int>(band.size()));
    if (bands.empty() || width == 0) {
        reason = "NO BIT-IMAGE BANDS IN THE FILE";
        return false;
    }
    height = static_cast<int>(bands.size()) * PinsPerBand;
    dots.assign(static_cast<size_t>(width) * height, 0);
    for (size_t b = 0; b < bands.size(); ++b) {
        for (size_t x = 0; x < bands[b].size(); ++x) {
            const unsigned byte = static_cast<unsigned char>(bands[b][x]);
            for (int pin = 0; pin < PinsPerBand; ++pin) {
                if (byte & (0x80u >> pin)) {
                    dots[(b * PinsPerBand + pin) * static_cast<size_t>(width) + x] = 1;
                }
            }
        }
    }
    return true;
}

int CalcPrnToPng(const CalcArguments& arguments) {
    const std::vector<std::string>& names = arguments.Positionals;
    std::string bytes, reason;
    if (!CalcReadFile(names[0], LargestPrint, bytes, reason)) return CalcFail(names[0], reason);
    int width = 0, height = 0;
    std::vector<uint8_t> dots;
    if (!PrintedPage(bytes, width, height, dots, reason)) return CalcFail(names[0], reason);
    std::vector<uint8_t> rgb(dots.size() * 3, 255);
    for (size_t i = 0; i < dots.size(); ++i) {
        if (dots[i]) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = 0;
    }
    // Square pixels in the page's proportions, turned to stand as the plot
    // stood on the screen.
    double dotWidth = 0, dotHeight = 0;
    PrintedDotSize(bytes, dotWidth, dotHeight);
    if (!WriteRgbPng(names[1], width, height, rgb.data(), dotWidth, dotHeight,
                     PictureTurn::QuarterAnticlockwise)) {
        return CalcFail(names[1], "the PNG file cannot be written");
    }
    return 0;
}
