#include "engine/model_check.h"

#include <cmath>

#include "core/design_state.h"

namespace {

constexpr double TwoPi = 6.283185308;
// |sin(kh)| below this counts as a whole number of wavelengths.
constexpr double WholeWaveTolerance = 1e-3;
// Longest element the series of the cosine and sine integrals serves.
constexpr double LongestInWavelengths = 1.5;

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
    const double k = static_cast<float>(frequency * TwoPi / static_cast<double>(299.7925f));
    const double pi = TwoPi / 2;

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
        if (std::fabs(std::sin(kh)) < WholeWaveTolerance) {
            if (kh < pi / 2) return Element(i) + " IS TOO SHORT ";
            return Element(i) + " IS A WHOLE NUMBER OF WAVELENGTHS LONG ";
        }
    }
    for (int i = 1; i < n; ++i) {
        const float here = State.Design.ElementSpacing[i], next = State.Design.ElementSpacing[i + 1];
        if (next == here) return Pair(i, i + 1) + " ARE AT THE SAME POSITION ";
        if (next < here) return Pair(i, i + 1) + " ARE OUT OF ORDER ";
    }
    return "";
}
