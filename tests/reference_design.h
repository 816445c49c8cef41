// The 3-element 144 MHz design the engine's reference values are given for:
// lengths 1.04, 0.98, 0.92 m, positions 0, 0.4, 0.7 m, diameters 6 mm
// (about 34.4 - j16.3 ohms, 7.54 dBi, 23.5 dB), and a long 24-element
// beam. Only the design's frequency and elements are set; everything else in
// State is left alone.
#pragma once

#include <string>

#include "core/design_state.h"
#include "core/options_file.h"

// Three 6 mm elements at frequency (MHz), lengths and positions in metres.
inline void PutThreeElementDesign(float frequency, const float (&lengths)[3],
                                  const float (&positions)[3]) {
    State.Design.Frequency = frequency;
    State.Design.ElementCount = 3;
    for (int i = 1; i <= 3; ++i) {
        State.Design.ElementLength[i] = lengths[i - 1];
        State.Design.ElementSpacing[i] = positions[i - 1];
        State.Design.ElementDiameter[i] = 0.006f;
    }
}

inline void PutReferenceDesign() {
    PutThreeElementDesign(144, {1.04f, 0.98f, 0.92f}, {0, 0.4f, 0.7f});
}

// A fresh State with the default options, the EGA (or else the CGA) graphics
// screen and the reference design: the start of a plot on either screen.
inline void StartReferenceDesign(bool ega) {
    ResetState();
    SetDefaultOptions();
    State.EgaGraphics = ega ? True : False;
    PutReferenceDesign();
}

// A long 2 m beam at 144 MHz: reflector, driven element and 22 tapering
// directors, 0.4 m apart, 6 mm elements; it has side lobes in both planes.
inline void PutTwentyFourElementDesign() {
    State.Design.Frequency = 144;
    State.Design.ElementCount = 24;
    for (int i = 1; i <= 24; ++i) {
        State.Design.ElementLength[i] = i == 1 ? 1.04f : i == 2 ? 0.98f : 0.94f - 0.002f * i;
        State.Design.ElementSpacing[i] = i == 1 ? 0 : 0.2f + 0.4f * (i - 2);
        State.Design.ElementDiameter[i] = 0.006f;
    }
}

// A 3-element 144 MHz design inside the model whose driven element sits 43 mm
// from the reflector: its evaluation gives a slightly negative input
// resistance (about -0.4 + j58 ohms), which a calculation refuses.
inline void PutNegativeResistanceDesign() {
    PutThreeElementDesign(144, {1.054f, 1.121f, 1.079f}, {0, 0.043f, 0.257f});
}

// A small 3-element design at 144.1 MHz, 0.3 m apart, with a title, for the
// tests of what is written when the program ends or a file fails.
inline void PutSmallTitledDesign(const std::string& title) {
    PutThreeElementDesign(144.1f, {1.04f, 0.99f, 0.95f}, {0, 0.3f, 0.6f});
    State.Design.Title = title;
}
