#include "engine/model_check.h"

#include <cmath>
#include <cstring>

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

// What the check forms of each element from its length and diameter and the
// wave number alone, kept for the next check: an optimiser's trial changes
// one element, and only that element's figures are formed again. An entry
// stands for exactly the length, diameter and wave number it was formed
// from, so it gives what forming it afresh would give.
struct ElementFigures {
    bool Formed = false;
    double K = 0;
    float Length = 0;
    float Diameter = 0;
    double SinKh = 0;  // sin(k h), h half the length
    double CosKh = 0;
    bool ResistanceKnown = false;
    bool ResistancePositive = false;
};
ElementFigures elementFigures[MaxElements + 1];

// The figures of element i at wave number k, formed again when the element
// or k changed since they were formed.
ElementFigures& FiguresOf(int i, double k) {
    ElementFigures& f = elementFigures[i];
    const float length = State.Design.ElementLength[i];
    const float diameter = State.Design.ElementDiameter[i];
    // Compared as bits: a value is the same only when every bit is.
    const bool same = f.Formed && std::memcmp(&f.K, &k, sizeof k) == 0 &&
                      std::memcmp(&f.Length, &length, sizeof length) == 0 &&
                      std::memcmp(&f.Diameter, &diameter, sizeof diameter) == 0;
    if (same) return f;
    f = ElementFigures();
    f.Formed = true;
    f.K = k;
    f.Length = length;
    f.Diameter = diameter;
    const double kh = k * (static_cast<double>(length) / 2);
    f.SinKh = std::sin(kh);
    f.CosKh = std::cos(kh);
    return f;
}

// The first of elements 1..n whose self resistance, as the evaluation will
// form it, is not positive; 0 when there is none. Those not known yet are
// formed together.
int FirstNegativeSelfResistance(int n, double k) {
    double sinKh[MaxElements], cosKh[MaxElements], h[MaxElements], a[MaxElements];
    double r[MaxElements], x[MaxElements];
    int which[MaxElements];
    int count = 0;
    for (int i = 1; i <= n; ++i) {
        const ElementFigures& f = FiguresOf(i, k);
        if (f.ResistanceKnown) continue;
        sinKh[count] = f.SinKh;
        cosKh[count] = f.CosKh;
        h[count] = static_cast<double>(f.Length) / 2;
        a[count] = static_cast<double>(f.Diameter) / 2;
        which[count++] = i;
    }
    if (count > 0) {
        const float storedK = State.WaveNumber;
        State.WaveNumber = static_cast<float>(k);
        SelfImpedances(count, sinKh, cosKh, h, a, r, x);
        State.WaveNumber = storedK;
        for (int q = 0; q < count; ++q) {
            ElementFigures& f = elementFigures[which[q]];
            f.ResistanceKnown = true;
            f.ResistancePositive = r[q] > 0;
        }
    }
    for (int i = 1; i <= n; ++i) {
        if (!elementFigures[i].ResistancePositive) return i;
    }
    return 0;
}

}  // namespace

void ForgetModelCheckFigures() {
    for (ElementFigures& f : elementFigures) f = ElementFigures();
}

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
        const double sinKh = FiguresOf(i, k).SinKh;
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
    const int negative = FirstNegativeSelfResistance(n, k);
    if (negative != 0) return Element(negative) + " GIVES A NEGATIVE RESISTANCE ";
    return "";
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
