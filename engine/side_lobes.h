// The side lobes of one pattern plane: counted over the scan angles while the
// pattern is drawn as a linear plot, for the side-lobe plot and as the figure
// of merit of the side-lobe minimiser.
#pragma once

#include <cstdint>
#include <string>

// The count of one scan. A lobe is a strict turn of the attenuation from
// falling to rising (its peak is the point before the turn); a flat step ends
// a fall without counting, and the fall stays pending until a later turn or
// the end of the scan, where the last point then counts as the back lobe.
struct SideLobeCount {
    float Previous = 0;
    bool Falling = false;
    bool Pending = false;
    int16_t Count = 0;
    float Sum = 0;      // of the lobes' attenuations, dB
    float Least = 100;  // the strongest lobe's attenuation, dB
};

// One scan point of attenuation a (dB down, 0..60); true when it ended a lobe.
bool CountSideLobePoint(SideLobeCount& count, float a);
// After the last point a: the pending fall counts as a lobe at a.
void FinishSideLobeCount(SideLobeCount& count, float a);

// The linear plot's position of a scan point: x = 50 + 3 degrees, y = 4 + 3a
// (each rounded halves to even; the caller scales y by the screen's factor).
int LinearPlotX(float theta);
int LinearPlotY(float attenuation);
// 1.75 on the 640x350 screen, 1 on the 640x200 one.
double LinearPlotScale();

// The side-lobe scan of a plane ("E" in either case: the E plane, any other
// text the H plane) from the currents of the last evaluation: counts the side
// lobes and sets worst to the smallest attenuation among them in dB, or to
// FrontToBack when there is none. While a graphics screen is on, every scan
// point is set on it in PlotColour at its linear plot position (the frame,
// the mode and the return to text are the caller's); with showCount the count
// so far is written at row 25 after each lobe ("NUMBER OF SIDE LOBES =  ###").
// Returns the count.
SideLobeCount SideLobeScan(const std::string& plane, float& worst, bool showCount = false);
