// The design editor.
#pragma once

#include <cstdint>

// Entry points of the editor; the element calls can change their arguments.
void EditDesign();
void InsertElement(int16_t& line, int16_t& column, int16_t& current);
void DeleteElement(int16_t& line, int16_t& column, int16_t& current);
void EditHelp();
