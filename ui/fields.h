// FIELDS: one-line input fields with exit keys.
#pragma once

#include <cstdint>
#include <string>

#include "platform/keys.h"

constexpr int ExitEnter = KeyEnter, ExitEsc = KeyEsc, ExitFilled = 999, ExitInvalid = 888, ExitNotEdited = 0;

// A value outside minimum..maximum gives ExitInvalid and keeps the initial
// value; Esc, Del and End are never refused (the initial value stays).
void NumberField(const std::string& prompt, float initial, int row, int column,
                 const std::string& picture, int fore, int back, float maximum, float minimum,
                 int& exitKey, float& result);
int16_t IntegerField(const std::string& prompt, int16_t initial, int row, int column, int width,
                     int fore, int back, int16_t maximum, int16_t minimum, int& exitKey);
std::string TextField(const std::string& prompt, const std::string& initial, int row, int column,
                      int width, int fore, int back, int& exitKey);
int NumberFieldKey(const std::string& prompt, float value, int row, int column,
                   const std::string& picture, int fore, int back);
// The three-tone complaint: 1000 Hz 1 tick, 1500 Hz 2 ticks, 500 Hz 1 tick.
void ErrorTones();
