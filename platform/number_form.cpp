#include "platform/number_form.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// A value that can be formatted: NaN becomes 0, infinities the largest real.
// Nothing non-finite is ever written.
double Tame(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? FLT_MAX : -FLT_MAX;
    return value;
}

// Rounds |value| to places decimals (halves away from zero) and returns the
// digits without a sign: "12.340", "0.5", "123".
std::string FixedDigits(double magnitude, int places) {
    char buffer[512];
    double scale = std::pow(10.0, places);
    double scaled = magnitude * scale;
    if (scaled < 1e15) {
        // Halves away from zero on the scaled value, then the digits.
        double whole = std::round(scaled);
        std::snprintf(buffer, sizeof buffer, "%.0f", whole);
        std::string digits = buffer;
        if (places == 0) return digits;
        if (static_cast<int>(digits.size()) <= places) {
            digits.insert(0, places + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - places, ".");
        return digits;
    }
    // At most 309 digits before the point of a double.
    std::string digits(static_cast<size_t>(places) + 320, '\0');
    int size = std::snprintf(digits.data(), digits.size(), "%.*f", places, magnitude);
    digits.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return digits;
}

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Consumes one line end (CR LF, LF or CR) at pos, if there is one.
void SkipOneLineEnd(const std::string& buffer, size_t& pos) {
    if (pos < buffer.size() && buffer[pos] == '\r') {
        ++pos;
        if (pos < buffer.size() && buffer[pos] == '\n') ++pos;
    } else if (pos < buffer.size() && buffer[pos] == '\n') {
        ++pos;
    }
}

// After an item: blanks, then an ending comma or line end is consumed.
void FinishItem(const std::string& buffer, size_t& pos) {
    while (pos < buffer.size() && buffer[pos] == ' ') ++pos;
    if (pos < buffer.size() && buffer[pos] == ',') {
        ++pos;
    } else {
        SkipOneLineEnd(buffer, pos);
    }
}

// Whether text is a numeric item: [sign] digits [. digits] | [sign] . digits,
// then optionally E or D, [sign], digits.
bool IsNumericText(const std::string& text) {
    size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'E' || text[i] == 'e' || text[i] == 'D' || text[i] == 'd')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        size_t exponentDigits = 0;
        while (i < n && text[i] >= '0' && text[i] <= '9') ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == n;
}

// The powers of ten a double holds exactly; std::pow(10.0, p) gives the same.
constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int MostShortPlaces = static_cast<int>(sizeof PowersOfTen / sizeof PowersOfTen[0]) - 1;

// FixedDigits without the C library's conversion, for the values a screen
// shows: |value| scaled by 10^places below 10^15, so that the rounded value
// is a whole number a 64-bit integer holds exactly and its decimal digits are
// the ones "%.0f" writes. Returns the count of characters written into
// buffer (at least MostShortPlaces + 20 long), or 0 for a value it does not
// serve (FixedDigits does).
int ShortFixedDigits(double magnitude, int places, char* buffer) {
    if (places < 0 || places > MostShortPlaces) return 0;
    const double scaled = magnitude * PowersOfTen[places];
    if (!(scaled < 1e15)) return 0;
    uint64_t whole = static_cast<uint64_t>(std::round(scaled));
    char reversed[MostShortPlaces + 20];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    // At least one digit before the point.
    if (places > 0) {
        while (count <= places) reversed[count++] = '0';
    }
    int size = 0;
    for (int k = count - 1; k >= 0; --k) {
        if (k == places - 1) buffer[size++] = '.';
        buffer[size++] = reversed[k];
    }
    return size;
}

// Places the digits of a numeric field (without sign) right-aligned in width
// characters, a minus sign taking one position; too wide -> "%" and the number
// in full.
void PlaceField(std::string& out, std::string_view digits, bool negative, int width) {
    // A value that rounds to zero shows no minus sign.
    if (negative && digits.find_first_not_of("0.") == std::string_view::npos) negative = false;
    const auto place = [&](std::string_view shown) {
        const int size = static_cast<int>(shown.size()) + (negative ? 1 : 0);
        if (size > width) return false;
        out.append(static_cast<size_t>(width - size), ' ');
        if (negative) out += '-';
        out += shown;
        return true;
    };
    if (place(digits)) return;
    // Without its leading "0" a fraction may still fit (".###" pictures).
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.' && place(digits.substr(1)))
        return;
    out += '%';
    if (negative) out += '-';
    out += digits;
}

// One numeric field of a picture: width characters, places after the point.
void AppendField(std::string& out, double value, int width, bool point, int places) {
    value = Tame(value);
    const bool negative = value < 0;
    const int shownPlaces = point ? places : 0;
    char buffer[MostShortPlaces + 24];
    int size = ShortFixedDigits(std::fabs(value), shownPlaces, buffer);
    if (size > 0) {
        if (point && places == 0) buffer[size++] = '.';
        PlaceField(out, std::string_view(buffer, static_cast<size_t>(size)), negative, width);
        return;
    }
    std::string digits = FixedDigits(std::fabs(value), shownPlaces);
    if (point && places == 0) digits += ".";
    PlaceField(out, digits, negative, width);
}

}  // namespace

namespace {

// The general form of a tamed value, seven significant digits.
std::string GeneralText(double v) {
    if (v == 0) return " 0";
    std::string sign = v < 0 ? "-" : " ";
    char buffer[64];
    // Seven significant digits: d.dddddde+xx.
    std::snprintf(buffer, sizeof buffer, "%.6e", std::fabs(v));
    std::string text = buffer;
    size_t e = text.find('e');
    std::string mantissa = text.substr(0, 1) + text.substr(2, e - 2);  // 7 digits
    int exponent = std::atoi(text.c_str() + e + 1);
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    int significant = static_cast<int>(mantissa.size());

    std::string out;
    if (exponent >= 0 && exponent <= 6) {
        // Fixed: digits before the point, the rest after it.
        int before = exponent + 1;
        if (significant <= before) {
            out = mantissa + std::string(before - significant, '0');
        } else {
            out = mantissa.substr(0, before) + "." + mantissa.substr(before);
        }
    } else if (exponent < 0 && (-exponent - 1) + significant <= 7) {
        out = "." + std::string(-exponent - 1, '0') + mantissa;
    } else {
        out = mantissa.substr(0, 1);
        if (significant > 1) out += "." + mantissa.substr(1);
        char exponentText[16];
        std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                      std::abs(exponent));
        out += exponentText;
    }
    return sign + out;
}

}  // namespace

std::string GeneralNumber(float value) {
    return GeneralText(Tame(value));
}

std::string PrintedNumber(float value) {
    return GeneralNumber(value) + " ";
}

std::string PrintedInteger(int value) {
    std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
    return (value < 0 ? "-" : " ") + digits + " ";
}

std::string FormatPicture(const std::string& picture, const std::vector<PictureValue>& values) {
    std::string out;
    out.reserve(picture.size() + 8);
    size_t next = 0;  // next value to place
    size_t i = 0, n = picture.size();
    while (i < n) {
        char c = picture[i];
        bool numberField = c == '#' || (c == '.' && i + 1 < n && picture[i + 1] == '#');
        if (numberField || c == '&') {
            if (next >= values.size()) break;  // no value left: output ends here
            const PictureValue& value = values[next++];
            if (c == '&') {
                // A number beyond float's range keeps its value instead of
                // becoming infinite in the narrowing.
                const double number = value.Number;
                const bool beyondFloat = std::isfinite(number) && std::fabs(number) > FLT_MAX;
                out += value.IsText  ? value.Text
                       : beyondFloat ? GeneralText(number)
                                     : GeneralNumber(static_cast<float>(number));
                ++i;
                continue;
            }
            size_t start = i;
            while (i < n && picture[i] == '#') ++i;
            bool point = false;
            int places = 0;
            if (i < n && picture[i] == '.') {
                point = true;
                ++i;
                while (i < n && picture[i] == '#') ++i, ++places;
            }
            const int width = static_cast<int>(i - start);
            if (value.IsText) {
                out += value.Text;
            } else {
                AppendField(out, value.Number, width, point, places);
            }
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool ScanNumberItem(const std::string& buffer, size_t& pos, double& value, bool& ok) {
    value = 0;
    ok = false;
    while (pos < buffer.size() && (buffer[pos] == ' ' || IsLineEnd(buffer[pos]))) ++pos;
    if (pos >= buffer.size()) return false;
    size_t start = pos;
    while (pos < buffer.size() && buffer[pos] != ' ' && buffer[pos] != ',' &&
           !IsLineEnd(buffer[pos])) {
        ++pos;
    }
    std::string text = buffer.substr(start, pos - start);
    FinishItem(buffer, pos);
    if (!IsNumericText(text)) return true;
    for (char& ch : text) {
        if (ch == 'D' || ch == 'd') ch = 'E';
    }
    value = std::strtod(text.c_str(), nullptr);
    ok = true;
    return true;
}

bool ScanTextItem(const std::string& buffer, size_t& pos, std::string& text) {
    text.clear();
    while (pos < buffer.size() && (buffer[pos] == ' ' || IsLineEnd(buffer[pos]))) ++pos;
    if (pos >= buffer.size()) return false;
    if (buffer[pos] == '"') {
        ++pos;
        while (pos < buffer.size() && buffer[pos] != '"' && !IsLineEnd(buffer[pos])) {
            text += buffer[pos++];
        }
        if (pos < buffer.size() && buffer[pos] == '"') ++pos;
        // Anything between the closing quote and the item's end is dropped.
        while (pos < buffer.size() && buffer[pos] != ',' && !IsLineEnd(buffer[pos])) ++pos;
        FinishItem(buffer, pos);
        return true;
    }
    while (pos < buffer.size() && buffer[pos] != ',' && !IsLineEnd(buffer[pos])) {
        text += buffer[pos++];
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    FinishItem(buffer, pos);
    return true;
}

bool ScanLine(const std::string& buffer, size_t& pos, std::string& line) {
    line.clear();
    if (pos >= buffer.size()) return false;
    size_t end = buffer.find('\n', pos);
    if (end == std::string::npos) {
        line = buffer.substr(pos);
        pos = buffer.size();
    } else {
        line = buffer.substr(pos, end - pos);
        pos = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

int RoundHalfEven(double value) {
    if (std::isnan(value)) return 0;
    if (value >= INT_MAX) return INT_MAX;
    if (value <= INT_MIN) return INT_MIN;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(value));
}
