// The design check keeps what it formed of each element for the next check.
// Over random designs and random changes of one element (and now and then of
// the frequency or the element count) its answer is, every time, the one a
// check that forms everything afresh gives, and the one of the check written
// out plainly here, which forms each element's figures one at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <string>

#include "core/design_state.h"
#include "engine/impedance.h"
#include "engine/model_check.h"

namespace {

// ---- The check written out plainly ----

std::string PlainElement(int i) {
    return " ELEMENT " + std::to_string(i);
}

std::string PlainPair(int i, int j) {
    return " ELEMENTS " + std::to_string(i) + " AND " + std::to_string(j);
}

std::string PlainModelProblem() {
    constexpr double TwoPi = 6.283185308;
    const int n = State.Design.ElementCount;
    if (n < 2) return " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT ";
    if (n > MaxElements) return " DESIGN HAS MORE THAN 24 ELEMENTS ";
    const double frequency = State.Design.Frequency;
    if (!(frequency > 0) || !std::isfinite(frequency)) return " DESIGN HAS NO FREQUENCY ";
    const double k = static_cast<float>(frequency * TwoPi / static_cast<double>(299.7925f));
    const double pi = TwoPi / 2;
    const double wavelength = TwoPi / k;
    for (int i = 1; i <= n; ++i) {
        const double length = State.Design.ElementLength[i];
        const double diameter = State.Design.ElementDiameter[i];
        if (!(length > 0) || !std::isfinite(length)) return PlainElement(i) + " HAS NO LENGTH ";
        if (!(diameter > 0) || !std::isfinite(diameter))
            return PlainElement(i) + " HAS NO DIAMETER ";
        if (!std::isfinite(State.Design.ElementSpacing[i]))
            return PlainElement(i) + " HAS NO POSITION ";
        if (diameter >= length) return PlainElement(i) + " IS THICKER THAN IT IS LONG ";
        const double kh = k * (length / 2);
        if (kh > 1.5 * pi) return PlainElement(i) + " IS LONGER THAN 1.5 WAVELENGTHS ";
        const double sinKh = std::sin(kh);
        if (kh < pi / 2 && std::fabs(sinKh) < 1e-3) return PlainElement(i) + " IS TOO SHORT ";
        if (kh >= pi / 2 && std::fabs(sinKh) < 0.2) {
            return PlainElement(i) + " IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG ";
        }
        if (length < 6 * diameter) return PlainElement(i) + " IS TOO THICK FOR ITS LENGTH ";
        if (diameter > 0.1 * wavelength) {
            return PlainElement(i) + " IS THICKER THAN A TENTH OF A WAVELENGTH ";
        }
    }
    for (int i = 1; i < n; ++i) {
        const float here = State.Design.ElementSpacing[i],
                    next = State.Design.ElementSpacing[i + 1];
        if (next == here) return PlainPair(i, i + 1) + " ARE AT THE SAME POSITION ";
        if (next < here) return PlainPair(i, i + 1) + " ARE OUT OF ORDER ";
        const double touching = (static_cast<double>(State.Design.ElementDiameter[i]) +
                                 State.Design.ElementDiameter[i + 1]) /
                                2;
        if (static_cast<double>(next) - here < touching) return PlainPair(i, i + 1) + " TOUCH ";
    }
    const float storedK = State.WaveNumber;
    State.WaveNumber = static_cast<float>(k);
    std::string problem;
    for (int i = 1; i <= n && problem.empty(); ++i) {
        const double h = static_cast<double>(State.Design.ElementLength[i]) / 2;
        double r = 0, x = 0;
        SelfImpedance(std::sin(k * h), std::cos(k * h), h,
                      static_cast<double>(State.Design.ElementDiameter[i]) / 2, r, x);
        if (!(r > 0)) problem = PlainElement(i) + " GIVES A NEGATIVE RESISTANCE ";
    }
    State.WaveNumber = storedK;
    return problem;
}

// ---- Random designs and changes ----

struct Designer {
    std::mt19937_64 random{20261221};

    double Unit() { return std::uniform_real_distribution<double>(0, 1)(random); }
    bool OneIn(int n) { return random() % static_cast<unsigned>(n) == 0; }

    double Wavelength() const { return 299.7925 / State.Design.Frequency; }

    // Mostly what a design holds, now and then something the check refuses.
    float Length() {
        if (OneIn(60)) return OneIn(2) ? 0.0f : -0.5f;
        if (OneIn(80)) return std::numeric_limits<float>::quiet_NaN();
        if (OneIn(40))
            return static_cast<float>(Wavelength() * (0.9 + 0.2 * Unit()));  // near a whole wave
        if (OneIn(40))
            return static_cast<float>(Wavelength() * (1.45 + 0.1 * Unit()));     // near 1.5 waves
        if (OneIn(60)) return static_cast<float>(Wavelength() * 1e-4 * Unit());  // a speck
        return static_cast<float>(Wavelength() * (0.3 + 0.35 * Unit()));
    }
    float Diameter(float length) {
        if (OneIn(60)) return OneIn(2) ? 0.0f : -0.01f;
        if (OneIn(40))
            return length * static_cast<float>(0.1 + 1.1 * Unit());  // too thick for its length
        if (OneIn(40)) return static_cast<float>(Wavelength() * (0.09 + 0.02 * Unit()));
        return static_cast<float>(Wavelength() * std::pow(10.0, -4 + 2.5 * Unit()));
    }
    float Gap() {
        if (OneIn(80)) return 0;
        if (OneIn(80)) return -0.1f;
        if (OneIn(100)) return 0.001f;  // may touch
        return static_cast<float>(Wavelength() * (0.05 + 0.4 * Unit()));
    }

    void Frequency() {
        if (OneIn(100)) {
            State.Design.Frequency = OneIn(2) ? 0.0f : std::numeric_limits<float>::quiet_NaN();
            return;
        }
        State.Design.Frequency = static_cast<float>(std::pow(10.0, 0.5 + 2.5 * Unit()));
    }

    void WholeDesign() {
        ResetState();
        State.Design.Frequency = static_cast<float>(std::pow(10.0, 0.5 + 2.5 * Unit()));
        State.Design.ElementCount =
            OneIn(50) ? static_cast<int>(random() % 26) : 2 + static_cast<int>(random() % 23);
        float position = static_cast<float>(-Unit());
        for (int i = 1; i <= MaxElements; ++i) {
            State.Design.ElementLength[i] = Length();
            State.Design.ElementDiameter[i] = Diameter(State.Design.ElementLength[i]);
            State.Design.ElementSpacing[i] = position;
            position += Gap();
        }
        State.WaveNumber = static_cast<float>(Unit());
    }

    // One change as an optimiser or the editor makes it.
    void OneChange() {
        const int n = std::max(1, std::min<int>(State.Design.ElementCount, MaxElements));
        const int i = 1 + static_cast<int>(random() % static_cast<unsigned>(n));
        const int what = static_cast<int>(random() % 20);
        if (what < 8) {
            // A step of the length, as a line search makes it, or a new one.
            State.Design.ElementLength[i] =
                OneIn(4) ? Length()
                         : State.Design.ElementLength[i] * static_cast<float>(0.95 + 0.1 * Unit());
        } else if (what < 13) {
            State.Design.ElementDiameter[i] =
                OneIn(4) ? Diameter(State.Design.ElementLength[i])
                         : State.Design.ElementDiameter[i] * static_cast<float>(0.9 + 0.2 * Unit());
        } else if (what < 17) {
            State.Design.ElementSpacing[i] +=
                OneIn(10) ? -Gap() : static_cast<float>(0.01 * (Unit() - 0.5));
        } else if (what < 18) {
            Frequency();
        } else if (what < 19) {
            // A frequency at which element i is near one or one and a half
            // wavelengths long, or just clear of them.
            const double waves = OneIn(2) ? 0.9 + 0.2 * Unit() : 1.45 + 0.1 * Unit();
            State.Design.Frequency =
                static_cast<float>(waves * 299.7925 / State.Design.ElementLength[i]);
        } else {
            State.Design.ElementCount = 1 + static_cast<int>(random() % 25);
        }
    }
};

TEST(ModelCheckFigures, KeptFiguresGiveTheAnswerOfAFreshAndOfThePlainCheck) {
    Designer designer;
    std::map<std::string, int> seen;
    for (int design = 0; design < 400; ++design) {
        designer.WholeDesign();
        for (int change = 0; change < 60; ++change) {
            if (change > 0) designer.OneChange();
            const float waveNumber = State.WaveNumber;
            const std::string kept = ModelProblem();
            ASSERT_EQ(State.WaveNumber, waveNumber);
            const std::string plain = PlainModelProblem();
            ASSERT_EQ(kept, plain) << "design " << design << " change " << change;
            if (change % 7 == 0) {
                ForgetModelCheckFigures();
                ASSERT_EQ(ModelProblem(), plain) << "design " << design << " change " << change;
            }
            // The kind of answer: each number in it as "n".
            std::string kind;
            for (char c : plain) {
                const bool digit = c >= '0' && c <= '9';
                if (!digit)
                    kind += c;
                else if (kind.empty() || kind.back() != 'n')
                    kind += 'n';
            }
            ++seen[kind];
        }
    }
    // The random designs reach the designs inside the model and every kind
    // of refusal of an element, a pair and the design.
    const char* kinds[] = {
        "",
        " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT ",
        " DESIGN HAS MORE THAN n ELEMENTS ",
        " DESIGN HAS NO FREQUENCY ",
        " ELEMENT n HAS NO LENGTH ",
        " ELEMENT n HAS NO DIAMETER ",
        " ELEMENT n HAS NO POSITION ",
        " ELEMENT n IS THICKER THAN IT IS LONG ",
        " ELEMENT n IS LONGER THAN n.n WAVELENGTHS ",
        " ELEMENT n IS TOO SHORT ",
        " ELEMENT n IS TOO NEAR A WHOLE NUMBER OF WAVELENGTHS LONG ",
        " ELEMENT n IS TOO THICK FOR ITS LENGTH ",
        " ELEMENT n IS THICKER THAN A TENTH OF A WAVELENGTH ",
        " ELEMENTS n AND n ARE AT THE SAME POSITION ",
        " ELEMENTS n AND n ARE OUT OF ORDER ",
        " ELEMENTS n AND n TOUCH ",
    };
    for (const char* kind : kinds) {
        const auto found = seen.find(kind);
        EXPECT_TRUE(found != seen.end() && found->second > 0) << "never seen:" << kind;
    }
    EXPECT_GT(seen[""], 400);
}

}  // namespace
