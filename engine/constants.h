// The figures the program's arithmetic is built on, in the precision it has
// always used them: every result depends on these exact values.
#pragma once

constexpr double Pi = 3.141592654;
constexpr double TwoPi = 6.283185308;

// The speed of light, metres times MHz: the figure of the engine's wavelength
// (taken as a float, as the engine always has) and the boom correction, and the
// rounded one of the scaling and matching formulas.
constexpr double LightSpeed = 299.7925;
constexpr double RoundedLightSpeed = 299.79;

// The wave number, radians per metre, at frequency MHz, before the engine
// stores it as a float.
constexpr double WaveNumber(double frequency) {
    return frequency * TwoPi / static_cast<double>(static_cast<float>(LightSpeed));
}
