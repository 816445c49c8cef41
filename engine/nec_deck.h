// A NEC-2 deck of the design in State (free space, elements along z at
// their boom positions along +x, 1 V at the centre segment of element 2) and
// the figures read back from NEC-2's output, for a second opinion on the
// engine's results.
#pragma once

#include <string>

struct NecDeckPlan {
    int Segments[25] = {};        // per element, odd
    double SegmentsPerHalfWave = 0;  // of the deck, for the longest element
    double ShortestSegmentInRadii = 0;
    bool ExtendedKernel = false;  // an EK card: some segment is under 8 radii
    std::string Refusal;          // "" or why no sound deck can be made
    std::string Notes;            // lines that describe the deck (segments, kernel, F/B limit)
};

// Segments per half wave of the plain deck; segmentFactor multiplies it
// (2: the doubled segmentation the accuracy comparisons use).
constexpr int NecSegmentsPerHalfWave = 21;
// Below 8 radii a segment needs the extended thin-wire kernel; below 2 even
// that is no longer valid.
constexpr double NecReducedKernelRadii = 8;
constexpr double NecExtendedKernelRadii = 2;
// Front-to-back ratios above about this are beyond what the segmentation of
// such a deck resolves.
constexpr double NecResolvedFrontToBack = 25;

// Segments of a wire of this length at this wavelength: odd, at least
// NecSegmentsPerHalfWave times segmentFactor per half wavelength of wire,
// never fewer than 3.
int NecSegments(double length, double wavelength, int segmentFactor = 1);

NecDeckPlan PlanNecDeck(int segmentFactor = 1);
// The deck text ("" when the plan refuses); the plan's notes are its first
// comment cards.
std::string NecDeckText(const NecDeckPlan& plan);

struct NecResult {
    double ZinReal = 0, ZinImag = 0;
    double ForwardDbi = 0, BackwardDbi = 0;
};
// Reads the input impedance and the total gains at theta 90, phi 0 and 180
// from NEC-2's output; false with the reason when they are missing.
bool ReadNecResult(const std::string& output, NecResult& result, std::string& reason);
