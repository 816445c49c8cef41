// Evaluation of the design: currents, input impedance, gain, front-to-back.
#pragma once

#include "core/design_state.h"

// Full evaluation of the design in State; does nothing without a design.
// Both evaluations record the model they used in State.Results.Model.
void CalculateDesign();
// As CalculateDesign, but the self impedances are taken as stored, and of
// the mutual impedances only those are computed whose elements (length,
// position), the wave number or the element count changed since they were
// stored, or whose stored value was changed from outside; the others are
// already what a computation would give.
void QuickEvaluate();
// QuickEvaluate after the length or the diameter of element alone changed
// since the last evaluation (an optimiser's trial): what the model keeps of
// that element between evaluations is formed again first.
void QuickEvaluateResized(int element);

// The steps of the evaluation, for the engine's own tests and benchmarks; the
// commands call only the evaluations above.
// How many mutual entries the last evaluation computed (all N(N-1)/2 in a
// full one; 0 in a quick one after no change; N-1 after a one-element change).
int MutualEntriesComputed();
void FarFieldResults();
// Overwrites bRe/bIm (entries 1..N) with the solution of Z x = b.
void SolveImpedanceSystem(float* bRe, float* bIm);
void EnsureWorkArrays();
