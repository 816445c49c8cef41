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
    if (!WriteRgbPng(names[1], width, height, rgb.data())) {
        return CalcFail(names[1], "the PNG file cannot be written");
    }
    return 0;
}
