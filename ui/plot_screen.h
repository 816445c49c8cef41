// The graphics screen every plot is drawn on, and text placed on it.
#pragma once

#include <string>

// The graphics screen of every plot: 640x350 in MainFore on MainBack when
// EgaGraphics, otherwise 640x200 (colours as they are). Returns the vertical
// scale of the plots' coordinates: 1.75, or 1.
double EnterPlotScreen();

// Text on the plot screen from a cell on (row 1..25, column 1..80), in the
// current colours.
void TextAt(int row, int column, const std::string& text);
