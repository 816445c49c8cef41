// The linear plot of one pattern plane: its frame, and a side-lobe scan drawn
// on it point by point (the side-lobe plot, and the scan the side-lobe
// minimiser shows per trial).
#pragma once

#include <string>

#include "engine/side_lobes.h"

// A plane as the user named it: the plane, and its letter as typed (E, e, H
// or h), which the linear plot's heading shows.
struct PlaneChoice {
    Plane Which = Plane::H;
    char Letter = 'H';
};
// The plane one typed letter names, E or H in either case: true and choice
// set; false, choice unchanged, for any other text.
bool ReadPlaneLetter(const std::string& text, PlaneChoice& choice);

// The linear plot's position of a scan point: x = 50 + 3 degrees, y = 4 + 3a
// (each rounded halves to even; the caller scales y by the screen's factor).
int LinearPlotX(float theta);
int LinearPlotY(float attenuation);
// 1.75 on the 640x350 screen, 1 on the 640x200 one.
double LinearPlotScale();

// Enters the plot screen (EnterPlotScreen) and draws the linear plot's frame
// in AxisColour: the left, bottom and right axes, the level ticks every 10 dB
// and the angle ticks every 10 degrees, with the axis texts, the banner and
// "<letter> FIELD PATTERN" (the plane's letter as typed). Returns the
// vertical scale.
double DrawLinearPlotFrame(const PlaneChoice& plane);

// SideLobeScan (count and worst as it gives them), drawn: while a graphics
// screen is on, every scan point is set on it in PlotColour at its linear
// plot position (the frame, the mode and the return to text are the
// caller's); with showCount the count so far is written at row 25 after each
// lobe ("NUMBER OF SIDE LOBES =  ###"). In text mode nothing is drawn.
SideLobeCount DrawSideLobeScan(Plane plane, float& worst, bool showCount = false);

// One side-lobe scan as the minimiser shows it per trial: the frame, the
// pattern drawn point by point while the side lobes are counted (worst as
// SideLobeScan gives it), then back to a cleared text screen in MainFore on
// MainBack. No pause. No frame goes out while it draws; with presentWhole the
// finished plot is shown (PresentNow) before the screen goes back to text.
void ShowSideLobeScan(const PlaneChoice& plane, float& worst, bool presentWhole = false);
