// KORVANE's own bitmap font for text on the graphics screen: printable ASCII
// (32..126) in 8x8 cells (640x200) and 8x14 cells (640x350).
#pragma once

#include <cstdint>

// One row of a character's cell: bit 7 is the leftmost pixel. cellHeight is 8
// or 14; rows outside the cell and characters outside 32..126 are empty.
uint8_t FontRow(unsigned char ch, int row, int cellHeight);
