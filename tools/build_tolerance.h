// How building tolerances spread a design's figures: a Monte-Carlo run with
// every element length and position drawn from a normal distribution about
// its value, and each element's sensitivity of gain and F/B to its length.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/band_goals.h"

struct ToleranceRun {
    BandGoals Goals;           // the frequencies and the line impedance
    double LengthSigmaMm = 0;  // standard deviations, millimetres
    double PositionSigmaMm = 0;
    int Samples = 1000;
    uint64_t Seed = 1;
};

constexpr int MaxToleranceSamples = 1000000;

struct Percentiles {
    double P5 = 0, P50 = 0, P95 = 0;
};

struct ToleranceOutcome {
    BandFigures Nominal;
    // Per sample: the worst gain, F/B and SWR over the band.
    std::vector<double> Gain, FrontToBack, Swr;
    int Refused = 0;  // samples outside the model
    Percentiles GainPercentiles, FrontToBackPercentiles, SwrPercentiles;
    // Per element 1..N (entry 0 unused): dB per mm of its length of the worst
    // gain and F/B over the band; NaN where a 1 mm change leaves the model.
    std::vector<double> GainPerMm, FrontToBackPerMm;
};

// The 5th, 50th and 95th percentiles of values (sorted in place), linear
// between neighbouring ranks; all 0 when there are none.
Percentiles PercentilesOf(std::vector<double>& values);

// Runs the check on the design in State (left unchanged). False with a
// reason when the design cannot be evaluated at every band frequency.
bool CheckTolerance(const ToleranceRun& run, ToleranceOutcome& outcome, std::string& reason);

// The gain and F/B distributions as two histograms side by side in a PNG
// picture (square pixels). False when the file cannot be written.
bool WriteTolerancePng(const ToleranceOutcome& outcome, const std::string& path);
