// Toolbox / Scale and Toolbox / Boom: moving the whole design to a new
// frequency and element diameter, and the correction of a conducting boom.
#pragma once

#include <string>

// The length of an element of length length and diameter diameter at
// wavelength lambda1 that behaves the same with diameter newDiameter at
// wavelength lambda2 (metres). False when the rule has no answer: a diameter
// of 0, a length of 0, a wavelength-to-diameter ratio at or below about 5.54,
// or a result that is not a positive length.
bool ScaledLength(double length, double diameter, double lambda1, double newDiameter,
                  double lambda2, double& newLength);

// The default boom diameter for the design (last element's position / 200
// plus 15 mm) and the correction factor of a boom diameter at a frequency.
float DefaultBoomDiameter();
float BoomFactorFor(float boomDiameter, float frequency);

void ScaleDesign();
void BoomCorrection();
