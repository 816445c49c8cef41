// Evaluation of the design: currents, input impedance, gain, front-to-back.
#pragma once

#include "core/design_state.h"

// Full evaluation of the design in State; does nothing without a design.
void CalculateDesign();
// As CalculateDesign, but the self impedances are taken as stored.
void QuickEvaluate();
void FarFieldResults();
// Overwrites bRe/bIm (entries 1..N) with the solution of Z x = b.
void SolveImpedanceSystem(float* bRe, float* bIm);
void EnsureWorkArrays();
