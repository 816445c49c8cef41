// korvane-calc prn2png: the printed picture of a plot print, read back from
// the printer's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "calc/arguments.h"

// The page area of the bit-image bands (ESC "K" n1 n2 and n1 + 256 n2 column
// bytes) in bytes, text and other codes passed over: width = the longest
// band's column count, height = 8 dots per band, band after band down the
// page; dot (x, y) is 1 where pin y % 8 (the top pin first, the byte's most
// significant bit) fired in column x of band y / 8. False with reason when
// the bytes hold no band.
bool PrintedPage(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& dots,
                 std::string& reason);

// korvane-calc prn2png IN OUT.png. Returns the exit status.
int CalcPrnToPng(const CalcArguments& arguments);
