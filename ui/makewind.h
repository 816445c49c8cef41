// MAKEWIND: framed windows with title, shadow and exploding opening.
#pragma once

#include <cstdint>
#include <string>

// Interior rectangle top, left, bottom, right; style 0-4; explode and shadow
// are set to 0 on return.
void MakeWindow(int top, int left, int bottom, int right, int style, int fore, int back,
                int16_t& explode, int16_t& shadow, const std::string& title);
