/*
 * Turns the engine model into display texts; any value but MomentMethod reads as induced EMF.
 */
#include "core/model_labels.h"

std::string ModelLetter(EngineModel model) {
    return model == EngineModel::MomentMethod ? "M" : "I";
}

std::string ModelTag(EngineModel model) {
    return model == EngineModel::MomentMethod ? "MOM" : "EMF";
}

std::string ResultsModelLine() {
    // Model is also empty after ResetDesign, so it must be tested before it is dereferenced.
    if (!State.Results.Model) return "RESULTS AS SAVED";
    return *State.Results.Model == EngineModel::MomentMethod ? "MODEL: MOMENT METHOD"
                                                             : "MODEL: INDUCED EMF";
}
