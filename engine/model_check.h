// Whether the design in State lies inside the engine's model.
#pragma once

#include <string>

// "" when the design can be evaluated, otherwise the status-line message that
// names the problem, e.g. " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT ",
// " ELEMENT 3 HAS NO DIAMETER ", " ELEMENTS 2 AND 3 ARE AT THE SAME POSITION ".
std::string ModelProblem();
