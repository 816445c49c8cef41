// The quick evaluation after one element's length or diameter changed.
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"

void QuickEvaluateResized(int element) {
    // Only the induced-EMF method keeps an element's self impedance between
    // evaluations; any other model forms what it needs within QuickEvaluate.
    if (State.Model == EngineModel::InducedEmf) UpdateSelfImpedance(element);
    QuickEvaluate();
}
