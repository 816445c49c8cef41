// The picture formatting against a reference: the straightforward form of the
// same rules, each field's digits written by the C library, kept here as it
// was before the formatting took its own path to the digits. Every picture the
// programs use and many more, over values of every kind: random magnitudes,
// rounding halves, negatives, values that round to zero, fields that overflow,
// huge values, NaN and the infinities.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/number_form.h"

namespace {

// ---- The reference ----

double ReferenceTame(double value) {
    if (std::isnan(value)) return 0;
    if (std::isinf(value)) return value > 0 ? FLT_MAX : -FLT_MAX;
    return value;
}

std::string ReferenceFixedDigits(double magnitude, int places) {
    char buffer[512];
    double scale = std::pow(10.0, places);
    double scaled = magnitude * scale;
    if (scaled < 1e15) {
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
    std::string digits(static_cast<size_t>(places) + 320, '\0');
    int size = std::snprintf(digits.data(), digits.size(), "%.*f", places, magnitude);
    digits.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return digits;
}

std::string ReferenceField(double value, int width, bool point, int places) {
    value = ReferenceTame(value);
    bool negative = value < 0;
    std::string digits = ReferenceFixedDigits(std::fabs(value), point ? places : 0);
    if (point && places == 0) digits += ".";
    if (negative && digits.find_first_not_of("0.") == std::string::npos) negative = false;
    std::string body = (negative ? "-" : "") + digits;
    if (static_cast<int>(body.size()) <= width) {
        return std::string(width - body.size(), ' ') + body;
    }
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') {
        std::string shorter = (negative ? "-" : "") + digits.substr(1);
        if (static_cast<int>(shorter.size()) <= width) {
            return std::string(width - shorter.size(), ' ') + shorter;
        }
    }
    return "%" + body;
}

std::string ReferencePicture(const std::string& picture, const std::vector<PictureValue>& values) {
    std::string out;
    size_t next = 0;
    size_t i = 0, n = picture.size();
    while (i < n) {
        char c = picture[i];
        bool numberField = c == '#' || (c == '.' && i + 1 < n && picture[i + 1] == '#');
        if (numberField || c == '&') {
            if (next >= values.size()) break;
            const PictureValue& value = values[next++];
            if (c == '&') {
                const double number = value.Number;
                const bool beyondFloat = std::isfinite(number) && std::fabs(number) > FLT_MAX;
                // Beyond float's range "&" takes the general form of the
                // double, which the general number's own tests check: marked,
                // and left out of the comparison.
                if (value.IsText) {
                    out += value.Text;
                } else if (beyondFloat) {
                    out += '\x01';
                } else {
                    out += GeneralNumber(static_cast<float>(number));
                }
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
            int width = static_cast<int>(i - start);
            out += value.IsText ? value.Text : ReferenceField(value.Number, width, point, places);
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

// ---- The pictures and values ----

// Every picture with a numeric field the programs format.
const char* const ProgramPictures[] = {
    "#.####",
    "##.###",
    "####.###",
    "####.#",
    "###.##",
    "#",
    "###.#",
    "####.##",
    "##########.##",
    "GAIN: ####.## dBi",
    "F/B:  ####.## dB",
    "Z IN: ####.## - J ####.## OHMS",
    "Z IN: ####.## + J ####.## OHMS",
    "BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
    "& MATCH - ARM LENGTH #.###(M)  SPACING .###(M)  NEEDS SERIES L #####.#(nH)",
    "& MATCH - ARM LENGTH #.###(M)  SPACING .###(M) DIAM. .####(M)  C. ####(pF) ",
    "NUMBER OF SIDE LOBES =  ###",
    " ### SIDE LOBES, AVG. ###.#  MAX. ###.#  dB DOWN     ",
    "THERE ARE NO SIDE LOBES FRONT TO BACK IS ###.# dB  ",
    "3DB BEAMWIDTHS (DEG) E= ###.#  H= ###.#           ",
    "THE EFFECTIVE DIAMETER IS #.#### METRES",
    "  ##           ##.###        ##.###        ##.### ",
    "FREQUENCY ####.## (MHz) ",
    "INPUT IMPEDANCE=####.##  J #####.## OHMS",
    "FORWARD GAIN= ##.# dBi",
    "FRONT-TO-BACK RATIO= ##.# dB",
    "ARM DIAMETER (M) #.####    SPACING (M) #.####  ",
    "NO CAPACITOR: NEEDS A SERIES INDUCTANCE OF #####.# nH ",
    "REQUIRED CAP (pF) #####.# ",
    "ARM LENGTH (M) ##.###  REQUIRED CAP (pF) #####.# ",
    ".###",
    ".####",
};

// A random value of one of the kinds a field meets.
double RandomValue(std::mt19937_64& random, int places) {
    std::uniform_int_distribution<int> kind(0, 11);
    std::uniform_real_distribution<double> unit(0, 1);
    const double sign = (random() & 1) ? -1 : 1;
    const double scale = std::pow(10.0, places);
    switch (kind(random)) {
        case 0:  // any magnitude from 1e-12 to 1e20
            return sign * std::pow(10.0, -12 + 32 * unit(random));
        case 1:  // a screen's range
            return sign * 2000 * unit(random);
        case 2: {  // a rounding half at the field's places, as a double
            const double whole = std::floor(unit(random) * 1e6);
            return sign * (whole + 0.5) / scale;
        }
        case 3: {  // the same half as a float, the way stored values reach a field
            const double whole = std::floor(unit(random) * 1e5);
            return sign * static_cast<double>(static_cast<float>((whole + 0.5) / scale));
        }
        case 4: {  // a float of any bit pattern that is finite
            uint32_t bits = static_cast<uint32_t>(random());
            float f;
            std::memcpy(&f, &bits, sizeof f);
            return std::isfinite(f) ? f : 0.0;
        }
        case 5: {  // a double of any bit pattern
            uint64_t bits = random();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 6: {  // just beside a power of ten: the fields' overflow edges
            const int power = std::uniform_int_distribution<int>(-6, 16)(random);
            const double edge = std::pow(10.0, power);
            const int ulps = std::uniform_int_distribution<int>(-3, 3)(random);
            double v = edge;
            for (int k = 0; k < std::abs(ulps); ++k) v = std::nextafter(v, ulps < 0 ? 0.0 : 1e300);
            return sign * v;
        }
        case 7:  // something that rounds to zero
            return sign * unit(random) * 0.5 / scale;
        case 8:  // whole numbers
            return sign * std::floor(unit(random) * 100000);
        case 9: {  // where the scaled value passes 1e15
            const double edge = 1e15 / scale;
            return sign * edge * (1 + (unit(random) - 0.5) * 1e-6);
        }
        case 10: {  // a half of a larger scaled value, beside 2^52
            const double whole = std::floor(unit(random) * 4.5e15);
            return sign * (whole + 0.5) / scale;
        }
        default: {
            const double special[] = {0.0,
                                      -0.0,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      -std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      FLT_MAX,
                                      -FLT_MAX,
                                      DBL_MAX,
                                      std::numeric_limits<double>::denorm_min(),
                                      FLT_MIN,
                                      0.5,
                                      -0.5,
                                      0.05,
                                      0.005,
                                      9.9995,
                                      99.9995,
                                      999.995,
                                      1e15,
                                      999999999999999.5};
            return special[random() % (sizeof special / sizeof special[0])];
        }
    }
}

// The places after the point of the picture's first numeric field (for the
// values aimed at its rounding).
int FirstPlaces(const std::string& picture) {
    size_t point = picture.find(".#");
    if (point == std::string::npos) return 0;
    int places = 0;
    for (size_t i = point + 1; i < picture.size() && picture[i] == '#'; ++i) ++places;
    return places;
}

// How many values the picture's fields take, read as the formatting reads it.
int FieldCount(const std::string& picture) {
    int count = 0;
    size_t i = 0;
    const size_t n = picture.size();
    while (i < n) {
        const char c = picture[i];
        if (c == '&') {
            ++count;
            ++i;
        } else if (c == '#' || (c == '.' && i + 1 < n && picture[i + 1] == '#')) {
            ++count;
            while (i < n && picture[i] == '#') ++i;
            if (i < n && picture[i] == '.') {
                ++i;
                while (i < n && picture[i] == '#') ++i;
            }
        } else {
            ++i;
        }
    }
    return count;
}

// The values for a picture: a text for a leading "&", numbers for the rest
// (a number given to "&" too, now and then, and a text to a numeric field).
std::vector<PictureValue> RandomValues(std::mt19937_64& random, const std::string& picture) {
    std::vector<PictureValue> values;
    const int places = FirstPlaces(picture);
    const int count = FieldCount(picture) + static_cast<int>(random() % 2);
    for (int k = 0; k < count; ++k) {
        const int choice = static_cast<int>(random() % 20);
        if (k == 0 && picture[0] == '&' && choice < 17) {
            values.emplace_back("GAMMA");
        } else if (choice == 0) {
            values.emplace_back("T");
        } else if (choice < 6) {
            values.emplace_back(static_cast<float>(RandomValue(random, places)));
        } else {
            values.emplace_back(RandomValue(random, places));
        }
    }
    // Now and then a value short: the output ends at that field.
    if (!values.empty() && random() % 16 == 0) values.pop_back();
    return values;
}

// A random picture: fields of 0 to 12 digit positions, perhaps a point and 0
// to 26 places (more places than the exact powers of ten reach), text between.
std::string RandomPicture(std::mt19937_64& random) {
    std::string picture;
    const int fields = 1 + static_cast<int>(random() % 3);
    for (int f = 0; f < fields; ++f) {
        if (random() % 2) picture += " X= ";
        picture.append(random() % 13, '#');
        if (random() % 3 != 0) {
            picture += '.';
            const int places = random() % 8 == 0 ? static_cast<int>(random() % 27)
                                                 : static_cast<int>(random() % 6);
            picture.append(static_cast<size_t>(places), '#');
        }
        if (picture.empty() || picture.back() == '.') picture += '#';
    }
    if (random() % 2) picture += " dB";
    return picture;
}

// The text of the picture, "&" fields given a number beyond float's range
// left out of the comparison (their form is the general number's, tested
// on its own); false when the reference marked one.
bool Comparable(const std::string& reference) {
    return reference.find('\x01') == std::string::npos;
}

std::string Describe(const std::string& picture, const std::vector<PictureValue>& values) {
    std::string text = "picture \"" + picture + "\" values";
    for (const PictureValue& v : values) {
        char buffer[64];
        if (v.IsText) {
            text += " \"" + v.Text + "\"";
        } else {
            std::snprintf(buffer, sizeof buffer, " %.17g", v.Number);
            text += buffer;
        }
    }
    return text;
}

TEST(PictureAgainstReference, EveryProgramPictureOverRandomValues) {
    std::mt19937_64 random(20261221);
    int compared = 0;
    for (const char* picture : ProgramPictures) {
        for (int trial = 0; trial < 20000; ++trial) {
            const std::vector<PictureValue> values = RandomValues(random, picture);
            const std::string expected = ReferencePicture(picture, values);
            if (!Comparable(expected)) continue;
            ++compared;
            const std::string got = FormatPicture(picture, values);
            if (got != expected) {
                ADD_FAILURE() << Describe(picture, values) << "\n  got      \"" << got
                              << "\"\n  expected \"" << expected << "\"";
                return;
            }
        }
    }
    EXPECT_GT(compared, 20000 * 30);
}

TEST(PictureAgainstReference, RandomPicturesOverRandomValues) {
    std::mt19937_64 random(7);
    for (int trial = 0; trial < 200000; ++trial) {
        const std::string picture = RandomPicture(random);
        const std::vector<PictureValue> values = RandomValues(random, picture);
        const std::string expected = ReferencePicture(picture, values);
        if (!Comparable(expected)) continue;
        const std::string got = FormatPicture(picture, values);
        if (got != expected) {
            ADD_FAILURE() << Describe(picture, values) << "\n  got      \"" << got
                          << "\"\n  expected \"" << expected << "\"";
            return;
        }
    }
}

// Every half of a step of the last place from 0 to 100 at one to four places,
// both signs, as doubles and as floats: the rounding of each is the reference's.
TEST(PictureAgainstReference, EveryHalfStepOfSmallFields) {
    const char* pictures[] = {"###.#", "###.##", "###.###", "###.####"};
    for (int places = 1; places <= 4; ++places) {
        const double scale = std::pow(10.0, places);
        const int steps = static_cast<int>(100 * scale);
        for (int k = -steps; k <= steps; ++k) {
            const double half = (k + 0.5) / scale;
            for (const PictureValue& value :
                 {PictureValue(half), PictureValue(static_cast<float>(half))}) {
                const std::string expected = ReferencePicture(pictures[places - 1], {value});
                ASSERT_EQ(FormatPicture(pictures[places - 1], {value}), expected)
                    << Describe(pictures[places - 1], {value});
            }
        }
    }
}

// The fast digits rely on 10^p as a double being what std::pow gives.
TEST(PictureAgainstReference, PowersOfTenAreExact) {
    for (int p = 0; p <= 22; ++p) {
        const std::string literal = "1e" + std::to_string(p);
        EXPECT_EQ(std::pow(10.0, p), std::strtod(literal.c_str(), nullptr)) << p;
    }
}

// What the reference gives for the edge cases, checked by hand too, so that
// a reference and a formatting wrong in the same way cannot both pass.
TEST(PictureAgainstReference, KnownTexts) {
    struct Case {
        const char* picture;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"##.###", 0.0005, " 0.001"},
        {"##.###", -0.0005, "-0.001"},
        {"##.###", -0.0004, " 0.000"},
        {"##.###", 99.9995, "%100.000"},
        {"#.####", 0.00005, "0.0001"},
        {".###", 0.9995, "%1.000"},
        {".###", 0.9994, ".999"},
        {"####.##", std::numeric_limits<double>::quiet_NaN(), "   0.00"},
        {"###", 1e15, "%1000000000000000"},
        {"#.", 0.4, "0."},
        {".#", 0.04, ".0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReferencePicture(c.picture, {c.value}), c.text) << c.picture << " " << c.value;
        EXPECT_EQ(FormatPicture(c.picture, {c.value}), c.text) << c.picture << " " << c.value;
    }
}

}  // namespace
