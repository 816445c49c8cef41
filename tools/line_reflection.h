// A load on a line: the reflection of an impedance r + jx against a real line
// impedance z0, and the SWR it gives. Used by the sweeps and by the band
// goals, so that both give one SWR.
#pragma once

// (Z - z0) / (Z + z0) for Z = r + jx, and the SWR (1 + |G|) / (1 - |G|);
// false when the SWR is not defined (|G| >= 1, or nothing finite).
bool LineReflection(double r, double x, double z0, double& re, double& im, double& swr);
