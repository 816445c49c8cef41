// Whether the design in State lies inside the engine's model.
#pragma once

#include <string>

// "" when the design can be evaluated, otherwise the status-line message that
// names the problem, e.g. " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT ",
// " ELEMENT 3 HAS NO DIAMETER ", " ELEMENTS 2 AND 3 ARE AT THE SAME POSITION ".
// Besides the design's own rules it refuses elements too thick for the
// thin-wire model (shorter than 6 diameters, thicker than a tenth of a
// wavelength, or touching a neighbour), elements too near a whole number of
// wavelengths long (|sin kh| below 0.2) or longer than 1.5 wavelengths, and
// elements whose self resistance comes out negative.
std::string ModelProblem();
// ModelProblem keeps what it formed of each element (from its length and
// diameter at a wave number) for the next check, which forms again only what
// changed. This forgets it all: the next check forms everything afresh (for
// the engine's own tests and benchmarks; the answer is the same either way).
void ForgetModelCheckFigures();

// After an evaluation: "" when its results can stand, otherwise the message
// (an input resistance that came out negative). The caller then clears the
// results (ClearResults), shows the message and beeps twice.
std::string EvaluationProblem();
void ClearResults();
