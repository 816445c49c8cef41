/*
 * Divides the complex numbers by multiplying with the denominator's conjugate, then takes the SWR
 * from the magnitude: 100 ohms on a 50 ohm line gives 1/3 and 2.
 */
#include "tools/line_reflection.h"

#include <cmath>

bool LineReflection(double r, double x, double z0, double& re, double& im, double& swr) {
    const double denRe = r + z0, denIm = x;
    const double den = denRe * denRe + denIm * denIm;
    if (!(den > 0)) return false;
    const double numRe = r - z0, numIm = x;
    re = (numRe * denRe + numIm * denIm) / den;
    im = (numIm * denRe - numRe * denIm) / den;
    const double magnitude = std::hypot(re, im);
    // The negated comparison also catches NaN; re and im are already written here.
    if (!(magnitude < 1) || !std::isfinite(magnitude)) return false;
    swr = (1 + magnitude) / (1 - magnitude);
    return std::isfinite(swr);
}
