#include "engine/model_check.h"

#include <cmath>

#include "core/design_state.h"
#include "engine/constants.h"
#include "engine/impedance.h"
#include "engine/moment_method.h"

namespace {

// A speck of an element: |sin(kh)| below this with kh under a quarter wave.
constexpr double ShortTolerance = 1e-3;
// The sinusoidal current puts a current node at the centre of an element a
// whole number of wavelengths long, and every impedance is referred to the
// centre current Im sin(kh): the model scales them by 1 / sin^2(kh). Where
// |sin(kh)| falls below 0.2 (within about 6 % of a whole wavelength) that
// factor passes 25 and the centre resistance of a lone element passes some
// 5 kilohms, more than a real element shows; the centre current there is set
// by the part of the current the sinusoid leaves out.
constexpr double WholeWaveTolerance = 0.2;
// Longest element the series of the cosine and sine integrals serves.
constexpr double LongestInWavelengths = 1.5;
// The thin-wire model takes the current as a filament with the sinusoidal
// shape of a wire of vanishing thickness; the first term the sinusoid leaves
// out is of the order 1 / Omega, Omega = 2 ln(L / a). An element shorter
// than 6 diameters (Omega below 5) is no thin wire: the results run away
// there (an input resistance falling to nothing and a gain rising without
// bound as the diameter grows). And the current is taken as uniform round
// the wire, which needs the circumference well below a wavelength: the
// diameter at most a tenth of a wavelength (ka at most 0.31).
constexpr double ShortestInDiameters = 6;
constexpr double ThickestInWavelengths = 0.1;

std::string Element(int i) {
    return " ELEMENT " + std::to_string(i);
}

std::string Pair(int i, int j) {
    return " ELEMENTS " + std::to_string(i) + " AND " + std::to_string(j);
}

}  // namespace

std::string ModelProblem() {
    const int n = State.Design.ElementCount;
    if (n < 2) return " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT ";
    if (n > MaxElements) return " DESIGN HAS MORE THAN 24 ELEMENTS ";
    const double frequency = State.Design.Frequency;
    if (!(frequency > 0) || !std::isfinite(frequency)) return " DESIGN HAS NO FREQUENCY ";
    // The wave number exactly as the evaluation forms and stores it.
    const double k = static_cast<float>(WaveNumber(frequency));
    const double pi = TwoPi / 2;
    const double wavelength = TwoPi / k;
    const bool momentMethod = State.Model == EngineModel::MomentMethod;

    for (int i = 1; i <= n; ++i) {
        const double length = State.Design.ElementLength[i];
        const double diameter = State.Design.ElementDiameter[i];
        if (!(length > 0) || !std::isfinite(length)) return Element(i) + " HAS NO LENGTH ";
        if (!(diameter > 0) || !std::isfinite(diameter)) return Element(i) + " HAS NO DIAMETER ";
        if (!std::isfinite(State.Design.ElementSpacing[i])) return Element(i) + " HAS NO POSITION ";
        if (diameter >= length) return Element(i) + " IS THICKER THAN IT IS LONG ";
        const double kh = k * (length / 2);
        if (kh > LongestInWavelengths * pi) {
            return Element(i) + " IS LONGER THAN 1.5 WAVELENGTHS ";
        }
        const double sinKh = std::sin(kh);
        if (kh < pi / 2 && std::fabs(sinKh) < ShortTolerance) return Element(i) + " IS TOO SHORT ";
        // The moment method refers nothing to the sinusoid's centre current;
        // its own limit is the length of its segments (below).
        if (!momentMethod && kh >= pi / 2 && std::fabs(sinKh) < WholeWaveTolerance) {
            return Element(i) + " IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG ";
        }
        if (length < ShortestInDiameters * diameter) {
            return Element(i) + " IS TOO THICK FOR ITS LENGTH ";
        }
        if (diameter > ThickestInWavelengths * wavelength) {
            return Element(i) + " IS THICKER THAN A TENTH OF A WAVELENGTH ";
        }
    }
    for (int i = 1; i < n; ++i) {
        const float here = State.Design.ElementSpacing[i], next = State.Design.ElementSpacing[i + 1];
        if (next == here) return Pair(i, i + 1) + " ARE AT THE SAME POSITION ";
        if (next < here) return Pair(i, i + 1) + " ARE OUT OF ORDER ";
        const double touching =
            (static_cast<double>(State.Design.ElementDiameter[i]) + State.Design.ElementDiameter[i + 1]) / 2;
        if (static_cast<double>(next) - here < touching) return Pair(i, i + 1) + " TOUCH ";
    }
    if (momentMethod) return MomentMethodProblem();
    // The self resistance of each element as the evaluation will form it.
    const float storedK = State.WaveNumber;
    State.WaveNumber = static_cast<float>(k);
    std::string problem;
    for (int i = 1; i <= n && problem.empty(); ++i) {
        const double h = static_cast<double>(State.Design.ElementLength[i]) / 2;
        double r = 0, x = 0;
        SelfImpedance(std::sin(k * h), std::cos(k * h), h,
                      static_cast<double>(State.Design.ElementDiameter[i]) / 2, r, x);
        if (!(r > 0)) problem = Element(i) + " GIVES A NEGATIVE RESISTANCE ";
    }
    State.WaveNumber = storedK;
    return problem;
}

std::string EvaluationProblem() {
    if (State.Results.ZinReal < 0) return " DESIGN GIVES A NEGATIVE INPUT RESISTANCE ";
    return "";
}

void ClearResults() {
    State.Results.Gain = 0;
    State.Results.FrontToBack = 0;
    State.Results.ZinReal = 0;
    State.Results.ZinImag = 0;
}
