// How the program names the engine's models to the user: the letter of the
// options window, the short tag of the plot screens and the line that says
// which model computed the results shown.
#pragma once

#include <string>

#include "core/design_state.h"

// "I" for the induced-EMF model, "M" for the moment method.
std::string ModelLetter(EngineModel model);

// "EMF" or "MOM".
std::string ModelTag(EngineModel model);

// The line beside the results in State: "MODEL: INDUCED EMF" or "MODEL: MOMENT
// METHOD" for the model that computed them, "RESULTS AS SAVED" for results read
// from a design file.
std::string ResultsModelLine();
