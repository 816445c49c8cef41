// The quick evaluation after one element's length or diameter changed.
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"

void QuickEvaluateResized(int element) {
    // The induced-EMF method keeps each element's self impedance between
    // evaluations; the moment method forms everything it needs each time.
    if (State.Model == EngineModel::InducedEmf) UpdateSelfImpedance(element);
    QuickEvaluate();
}
