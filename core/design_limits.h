// The values a design may hold: what the editor accepts, what the design file
// reader reads back, and so what the optimisers and the scaling tool may
// leave in a design. One set of limits, so that every design the program
// makes can be edited, saved and opened again.
#pragma once

// Lengths (as the editor shows them, boom correction included, and as they
// are stored), positions along the boom and diameters, in metres.
constexpr float MinDimension = 0;
constexpr float MaxDimension = 100;

// The design frequency in MHz (a file may also hold 0, a frequency never
// entered).
constexpr float MinFrequency = 1;
constexpr float MaxFrequency = 1400;

// The largest magnitude a stored result (dB or ohms) may have.
constexpr float MaxStoredResult = 1e6f;

constexpr bool WithinDimensions(float value) {
    return value >= MinDimension && value <= MaxDimension;
}

constexpr bool WithinFrequencies(float value) {
    return value >= MinFrequency && value <= MaxFrequency;
}
