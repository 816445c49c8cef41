// The side lobes of one pattern plane: counted over the scan angles, for the
// side-lobe plot and as the figure of merit of the side-lobe minimiser.
#pragma once

#include <cstdint>
#include <string>

#include "engine/pattern.h"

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

// The points of one scan as SideLobeScan took them: the angle (radians) and
// the attenuation (dB down) of each, and how many lobes had ended at it or
// before (the lobe FinishSideLobeCount adds at the end is not among them).
struct SideLobeScanPoints {
    int Count = 0;
    float Angle[ScanPoints + 1];
    float Attenuation[ScanPoints + 1];
    int16_t LobesSoFar[ScanPoints + 1];
};

// The side-lobe scan of a plane from the currents of the last evaluation:
// counts the side lobes and sets worst to the smallest attenuation among them
// in dB, or to FrontToBack when there is none. With points, every scan point
// is kept there as well. Returns the count. Nothing is drawn.
SideLobeCount SideLobeScan(Plane plane, float& worst, SideLobeScanPoints* points = nullptr);
