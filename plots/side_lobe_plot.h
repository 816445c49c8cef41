// The linear plot of one pattern plane with its side lobes (Calculate /
// Linear), and the scan shown on that plot for the side-lobe minimiser.
#pragma once

#include <string>

// Enters the plot screen (EnterPlotScreen) and draws the linear plot's frame
// in AxisColour: the left, bottom and right axes, the level ticks every 10 dB
// and the angle ticks every 10 degrees, with the axis texts, the banner and
// "<plane> FIELD PATTERN" (the plane as typed). Returns the vertical scale.
double DrawLinearPlotFrame(const std::string& plane);

// One side-lobe scan as the minimiser shows it per trial: the frame, the
// pattern drawn point by point while SideLobeScan counts (worst as it gives
// it), then back to a cleared text screen in MainFore on MainBack. No pause.
// No frame goes out while it draws; with presentWhole the finished plot is
// shown (PresentNow) before the screen goes back to text.
void ShowSideLobeScan(const std::string& plane, float& worst, bool presentWhole = false);

// The linear plot of plane (as typed) from the currents of the last
// evaluation: the frame, the pattern drawn while the side lobes are counted
// (the count on row 25 after each lobe), and the summary on row 25 with the
// cursor after it.
void DrawSideLobePlot(const std::string& plane);

// Calculate / Linear: asks for the plane, draws its pattern and ends with the
// side-lobe summary and PrintOrContinue.
void SideLobePlot();
