// MAKEWIND: framed windows with title, shadow and exploding opening.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Interior rectangle top, left, bottom, right; style 0-4; explode and shadow
// are set to 0 on return.
void MakeWindow(int top, int left, int bottom, int right, int style, int fore, int back,
                int16_t& explode, int16_t& shadow, const std::string& title);

// PutText that keeps to its row and to the screen: cells left of column 1,
// right of column 80 or on a row outside 1-25 are dropped, nothing wraps.
// Used by every toolkit screen so that no window writes outside the screen.
void PutClipped(const std::string& text, int row, int column, int attribute);

// Pause per explode step, milliseconds (a full-screen window opens in about
// fourteen steps).
constexpr int ExplodeStepMilliseconds = 6;

// One interior rectangle.
struct WindowRect {
    int Top, Left, Bottom, Right;
};

// The interiors an exploding window is drawn at, in order; the last is the
// full window.
std::vector<WindowRect> ExplodeSteps(int top, int left, int bottom, int right);
