// Designs of the kinds users build, for the comparisons of the engine's
// models with NEC-2: 2- and 3-element HF and 6 m beams of thick tubing, and
// long VHF/UHF beams of thin elements laid out in the DL6WU manner (a
// reflector 0.2 wavelength behind the driven element, the first director
// close in front, the spacings growing towards 0.4 wavelength and the
// directors tapering). Only the frequency and the elements of State are set.
#pragma once

#include <cmath>
#include <string>

#include "core/design_state.h"

struct YagiFamilyDesign {
    const char* Name;
    double Frequency;  // MHz
    int Elements;
    double DiameterMm;
};

inline void PutYagiFamilyDesign(const YagiFamilyDesign& design) {
    const double wavelength = 299.7925 / design.Frequency;
    const int n = design.Elements;
    const double d = design.DiameterMm / 1000;
    // Thicker elements resonate shorter.
    const double thickness = 1.5 * (d / wavelength - 0.004);
    State.Design.Frequency = static_cast<float>(design.Frequency);
    State.Design.ElementCount = static_cast<int16_t>(n);
    double position = 0;
    for (int i = 1; i <= n; ++i) {
        double length, spacing;
        if (n <= 3) {
            length = i == 1 ? 0.497 : i == 2 ? 0.472 : 0.447;
            spacing = i == 1 ? 0 : 0.16;
        } else {
            static const double spacings[] = {0,    0.2,  0.075, 0.18, 0.215, 0.25, 0.28, 0.30, 0.315,
                                              0.33, 0.34, 0.35,  0.36, 0.37,  0.38, 0.39, 0.40};
            length = i == 1 ? 0.482 : i == 2 ? 0.470 : 0.442 - 0.055 * std::log10(i - 2.0);
            spacing = i == 1 ? 0 : i - 1 < 17 ? spacings[i - 1] : 0.40;
        }
        position += spacing;
        State.Design.ElementLength[i] = static_cast<float>((length - thickness) * wavelength);
        State.Design.ElementSpacing[i] = static_cast<float>(position * wavelength);
        State.Design.ElementDiameter[i] = static_cast<float>(d);
    }
}

inline const YagiFamilyDesign YagiFamilies[] = {
    {"2 el 14 MHz 25 mm", 14.15, 2, 25},    {"2 el 14 MHz 50 mm", 14.15, 2, 50},
    {"2 el 21 MHz 20 mm", 21.2, 2, 20},     {"2 el 28 MHz 16 mm", 28.5, 2, 16},
    {"2 el 50 MHz 12 mm", 50.1, 2, 12},     {"3 el 14 MHz 40 mm", 14.15, 3, 40},
    {"3 el 18 MHz 50 mm", 18.1, 3, 50},     {"3 el 21 MHz 30 mm", 21.2, 3, 30},
    {"3 el 28 MHz 25 mm", 28.5, 3, 25},     {"3 el 50 MHz 12 mm", 50.1, 3, 12},
    {"10 el 144 MHz 6 mm", 144.3, 10, 6},   {"16 el 144 MHz 4 mm", 144.3, 16, 4},
    {"24 el 144 MHz 6 mm", 144.3, 24, 6},   {"24 el 144 MHz 10 mm", 144.3, 24, 10},
    {"10 el 432 MHz 4 mm", 432.1, 10, 4},   {"16 el 432 MHz 4 mm", 432.1, 16, 4},
    {"24 el 432 MHz 3 mm", 432.1, 24, 3},   {"12 el 432 MHz 6 mm", 432.1, 12, 6},
    {"10 el 1296 MHz 2 mm", 1296.2, 10, 2}, {"16 el 1296 MHz 2 mm", 1296.2, 16, 2},
    {"24 el 1296 MHz 2 mm", 1296.2, 24, 2},
};
