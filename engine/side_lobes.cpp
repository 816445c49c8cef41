/*
 * Finds side lobes by following the attenuation along the scan angles of PatternPass. SideLobeScan
 * feeds the points in order of angle to CountSideLobePoint, which keeps its state between points
 * in SideLobeCount, and then calls FinishSideLobeCount so that a fall still pending at the last
 * angle is counted too.
 */
#include "engine/side_lobes.h"

#include "core/design_state.h"
#include "engine/pattern.h"

// Attenuations 0, 30, 20, 25 count one lobe of 20 dB, at the point 25; the rise from the initial 0
// counts nothing.
bool CountSideLobePoint(SideLobeCount& count, float a) {
    bool lobe = false;
    if (a < count.Previous && !count.Falling) count.Pending = true;
    if (a > count.Previous && count.Falling) {
        count.Pending = false;
        ++count.Count;
        count.Sum += count.Previous;
        if (count.Previous < count.Least) count.Least = count.Previous;
        lobe = true;
    }
    count.Falling = a < count.Previous;
    count.Previous = a;
    return lobe;
}

void FinishSideLobeCount(SideLobeCount& count, float a) {
    if (!count.Pending) return;
    count.Pending = false;
    ++count.Count;
    count.Sum += a;
    if (a < count.Least) count.Least = a;
}

SideLobeCount SideLobeScan(Plane plane, float& worst, SideLobeScanPoints* points) {
    double levels[ScanPoints + 1];
    float angles[ScanPoints + 1];
    const int count = PatternPass(plane, levels);
    ScanAngles(angles);
    SideLobeCount lobes;
    float a = 0;
    for (int p = 0; p < count; ++p) {
        a = static_cast<float>(levels[p]);
        CountSideLobePoint(lobes, a);
        if (points) {
            points->Angle[p] = angles[p];
            points->Attenuation[p] = a;
            points->LobesSoFar[p] = lobes.Count;
        }
    }
    if (points) points->Count = count;
    FinishSideLobeCount(lobes, a);
    worst = lobes.Count == 0 ? State.Results.FrontToBack : lobes.Least;
    return lobes;
}
