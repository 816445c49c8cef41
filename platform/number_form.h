// Number forms shared by the screen, the files and the printer: the general
// number form, picture formatting, and the item scanner of sequential input.
// Pure functions, no state.
#pragma once

#include <string>
#include <vector>

// One value given to a picture: a number or a text.
struct PictureValue {
    bool IsText = false;
    double Number = 0;
    std::string Text;
    PictureValue(double n) : Number(n) {}
    PictureValue(float n) : Number(n) {}
    PictureValue(int n) : Number(n) {}
    PictureValue(const char* t) : IsText(true), Text(t) {}
    PictureValue(const std::string& t) : IsText(true), Text(t) {}
};

// The general form of a 32-bit real: sign position (blank or "-"), at most 7
// significant digits, no "0" before the point of a value below 1, fixed
// notation where it fits in 7 digits, else d.ddddddE+xx. No trailing blank.
// 144.1 -> " 144.1", 0.0125 -> " .0125", -3.5 -> "-3.5", 0 -> " 0".
std::string GeneralNumber(float value);

// What printing a number without a picture writes: GeneralNumber plus one blank.
std::string PrintedNumber(float value);

// A 16-bit integer as printed: sign position, digits, one blank (" 6 ").
std::string PrintedInteger(int value);

// Fills a picture such as "GAIN: ####.## dBi" with values left to right:
// "#" digit positions, "." the point, rounded to the places after the point,
// right-aligned with a minus sign taking one position; too wide -> "%" and the
// number in full; "&" takes a whole text; everything else is copied. Text after
// the last field is copied too.
std::string FormatPicture(const std::string& picture, const std::vector<PictureValue>& values);

// Sequential input items. Both scanners start at pos in buffer and leave pos
// just after the item (and its ending comma, if any). They return false at the
// end of the buffer (no item left: "input past end").
//
// Numeric item: blanks and line ends before it are skipped; it ends at a blank,
// a comma or the line end. Optional sign, digits with an optional point (".5"),
// optional exponent "E" or "D" with sign and digits. ok is false when the
// item's text is not such a number (the value is then 0).
bool ScanNumberItem(const std::string& buffer, size_t& pos, double& value, bool& ok);

// Text item: leading blanks skipped; either a double-quoted text (may hold
// commas) or the text up to the next comma or line end, trailing blanks removed.
bool ScanTextItem(const std::string& buffer, size_t& pos, std::string& text);

// A whole line (CR LF or LF ended) without its line end.
bool ScanLine(const std::string& buffer, size_t& pos, std::string& line);

// Nearest integer, halves to even.
int RoundHalfEven(double value);
