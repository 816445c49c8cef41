// A starting design for a long Yagi by DL6WU's published rules (G. Hoch,
// DL6WU, "Extremely long Yagi antennas", VHF Communications 1982, and his
// chapter of the RSGB VHF/UHF DX Book): the reflector 0.2 wavelength behind
// the driven element, the first director 0.075 wavelength in front of it,
// then spacings growing by his table to at most 0.4 wavelength, and director
// lengths tapering with the distance along the boom, shorter for thicker
// elements. The lengths follow a smooth fit to his charts.
#pragma once

#include <string>

#include "core/design_state.h"

constexpr int MinGeneratedElements = 3;

// The design of elements elements (3..24) of diameter diameter (metres) for
// mhz; with boomDiameter above 0 each length gets the correction of a
// conducting boom the elements pass through. False with a reason when a
// value is out of range or the design lies outside the model.
bool GenerateLongYagi(double mhz, int elements, double diameter, double boomDiameter,
                      DesignRecord& design, std::string& reason);
