// The polar pattern plot (Calculate / Pattern): the H-plane and E-plane
// patterns as two polar diagrams with their 3 dB beamwidths.
#pragma once

#include "engine/pattern.h"

// Both planes at the scan angles, from the currents of the last evaluation.
struct PolarPattern {
    int Points = 0;
    float Angle[ScanPoints + 1] = {};
    double AttenuationE[ScanPoints + 1] = {};  // dB below the forward direction, 0..60
    double AttenuationH[ScanPoints + 1] = {};
    // The plot's levels: 60 plus the level relative to the forward direction,
    // not below 0 and unlimited above (a back lobe stronger than the forward
    // one lies outside the outer ring).
    double LevelE[ScanPoints + 1] = {};
    double LevelH[ScanPoints + 1] = {};
    // Twice the first angle 3 dB down (radians); 0 when a plane never gets there.
    float BeamwidthE = 0;
    float BeamwidthH = 0;
};
void ComputePolarPattern(PolarPattern& pattern);

// The plot's radius in radius units for a level of 60 dB plus the level
// relative to the forward direction (below 0 taken as 0).
double PolarRadius(double level);

// Draws the whole plot on a new plot screen, up to the beamwidth line on row
// 24 (the cursor after it): captions, rings, spokes, CalculateDesign, the two
// patterns. The design must lie inside the model.
void DrawPolarPlot();

// Calculate / Pattern: DrawPolarPlot and PrintOrContinue; a design outside the
// model is refused as the Basic calculation refuses it.
void PolarPlot();
