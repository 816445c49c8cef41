// The number forms on any bits: the general form of every finite 32-bit real
// has at most seven significant digits, reads back through the item scanner
// to within them, and is stable (the value read back gives the same form);
// pictures filled with finite values never show NaN or infinity and never
// crash, whatever the picture.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/number_form.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool NoNonFinite(const std::string& text) {
    for (const char* word : {"nan", "NAN", "inf", "INF", "Inf", "NaN"})
        if (text.find(word) != std::string::npos) return false;
    return true;
}

int SignificantDigits(const std::string& text) {
    const size_t e = text.find('E');
    const std::string mantissa = text.substr(0, e);
    std::string digits;
    for (char c : mantissa)
        if (c >= '0' && c <= '9') digits += c;
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    const size_t last = digits.find_last_not_of('0');
    return static_cast<int>(last - first + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    float value;
    std::memcpy(&value, data, 4);
    const std::string picture(reinterpret_cast<const char*>(data + 4),
                              std::min<size_t>(size - 4, 80));
    if (!std::isfinite(value)) return 0;

    const std::string form = GeneralNumber(value);
    Check(NoNonFinite(form));
    Check(form[0] == ' ' || form[0] == '-');
    Check(SignificantDigits(form) <= 7);
    size_t pos = 0;
    double back = 0;
    bool ok = false;
    Check(ScanNumberItem(form, pos, back, ok) && ok);
    const float read = static_cast<float>(back);
    Check(read == value || std::fabs(read - value) <= 6e-7 * std::fabs(value));
    Check(GeneralNumber(read) == form);
    Check(PrintedNumber(value) == form + " ");

    const std::vector<PictureValue> values = {value, static_cast<double>(value) * 1e6, "TEXT",
                                              static_cast<int>(data[0]) - 128};
    const std::string filled = FormatPicture(picture, values);
    Check(NoNonFinite(filled) || !NoNonFinite(picture));
    return 0;
}
