// The side-lobe plot: the linear plot of one pattern plane with its side
// lobes (Calculate / Linear).
#pragma once

#include "ui/linear_plot.h"

// The linear plot of plane (its letter as typed) from the currents of the last
// evaluation: the frame, the pattern drawn while the side lobes are counted
// (the count on row 25 after each lobe), and the summary on row 25 with the
// cursor after it.
void DrawSideLobePlot(const PlaneChoice& plane);

// Calculate / Linear: asks for the plane, draws its pattern and ends with the
// side-lobe summary and PrintOrContinue.
void SideLobePlot();
