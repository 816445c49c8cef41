// The thin-wire moment-method model of the design: Galerkin's method with
// piecewise-sinusoidal basis functions on the segments of every element.
//
// Every element is a straight wire of half-length h and radius a centred on
// the boom line, parallel to the others, in free space. Each half of element
// i is cut into M_i equal segments of length D_i = h_i / M_i; a basis
// function is a sinusoidal "V" over the two segments beside a node, 1 at the
// node and 0 at the far ends (sin k(D - |z - z_n|) / sin kD). The current on
// every element is even along it (a centre feed or none), so the unknowns are
// the node currents of the centre and of the nodes of one half: M_i per
// element. The weights are the same functions (Galerkin); the reaction of two
// sinusoidal segments on parallel lines has a closed form in the exponential
// integral E1(jx) of k times the sums and differences of the distances to the
// segment ends. Between the segments of one element the source filament is
// seen at the wire's radius (the reduced thin-wire kernel). A delta gap of
// 1 V at the centre node of the driven element (element 2) excites it.
//
// Segmentation rule: each half element gets M_i = ceil(h_i / (wavelength /
// S)) segments with S = MomentSegmentsPerWavelength * 24 / (max(N, 12) + 12)
// for N elements: a uniform segment of at most a 48th of a wavelength up to
// 12 elements, falling to a 32nd at 24 (8 per half of a half-wave element,
// so that one evaluation of a long beam stays under a millisecond), at
// least MomentMinimumHalfSegments and at most
// MomentMaximumHalfSegments; if a uniform segment would then be shorter than
// MomentShortestSegmentInRadii radii (the reduced kernel's filament is no
// longer a fair picture of the tube's current), M_i is lowered to the
// largest count that keeps it that long, and an element that cannot keep
// MomentMinimumHalfSegments segments of that length is refused. The
// segments are then graded: their lengths fall from the centre to the tip
// as 1 - (1 - t) x^2 (x from 0 at the centre segment to 1 at the tip's), the
// last t = MomentTipTaper of the first (or as little shorter as keeps it
// MomentShortestTipSegmentInRadii radii long). With equal segments
// the results settle slowly (a 24-element beam gains about 0.1 dB at each
// halving of the segments down to a 128th of a wavelength) because the
// current falls steeply towards an open end; the graded segments give with
// 6 per half element what equal ones give with about 30. Doubling the
// segments moves the gain of the reference designs by at most 0.01 dB and
// the feed impedance by at most 0.45 ohm (the 24-element beam, at its 32nd
// of a wavelength, 0.01 dB and 0.3 ohm).
//
// With one segment per half element (one basis function per element) the
// method is the induced-EMF method with the mutual impedances integrated
// exactly.
#pragma once

#include <string>

#include "core/design_state.h"

constexpr int MomentSegmentsPerWavelength = 48;
constexpr int MomentMinimumHalfSegments = 2;
constexpr int MomentMaximumHalfSegments = 32;
constexpr int MomentFewElements = 12;
constexpr double MomentShortestSegmentInRadii = 4;
// The last segment of a half element as a fraction of its first.
constexpr double MomentTipTaper = 0.07;
// The shortest a segment beside a tip may be: the tapered segments are few,
// and the reduced kernel holds there down to about 2 radii.
constexpr double MomentShortestTipSegmentInRadii = 2;

// M for an element of half-length h and radius a at the given wavelength in
// a design of the given element count by the rule above, multiplied by the
// refinement set for tests; 0 when the element cannot be segmented.
int MomentHalfSegments(double wavelength, double h, double a, int elements);

// "" when every element can be segmented, otherwise the refusal naming the
// first element that cannot (its segments would be shorter than the
// thin-wire approximation allows for its diameter).
std::string MomentMethodProblem();

// One evaluation of the design in State by the moment method: writes
// WaveNumber, Excitation, CurrentReal/CurrentImag (each element's centre-node
// current: the feed current of the driven element, the current that would
// flow through a short at the centre of every other), ZinReal/ZinImag,
// GainRatio, FrontToBackRatio, Gain and FrontToBack. With reuse, the matrix
// entries between elements whose length, diameter and position are those of
// the last evaluation (at the same wave number and element count) are kept.
void MomentMethodEvaluate(bool reuse);

// The far field of the last moment-method solution, when it belongs to the
// design in State: E(theta) at count angles in the E plane (eRe/eIm, may be
// null) and the H plane (hRe/hIm, may be null), normalised as the induced-EMF
// field sum (60 times the current times the element factor). False, with
// nothing written, when there is no such solution.
bool MomentMethodFieldSums(int count, const double* cosTheta, const double* sinTheta, double* eRe,
                           double* eIm, double* hRe, double* hIm);

// For tests: every element gets exactly fixedHalfSegments segments per half
// (0: the rule), and the rule's count is multiplied by refinement (1: none).
void SetMomentSegmentation(int fixedHalfSegments, int refinement);
// For tests: every reaction in closed form (otherwise elements far apart
// compared with their segments take theirs by Gauss-Legendre quadrature).
void SetMomentClosedFormEverywhere(bool on);

// Unknowns of the last evaluation, the unknowns of element i (first index
// and count), entry (row, col) of its matrix (0-based), and the elements whose
// rows it computed (all in a full evaluation).
int MomentUnknowns();
int MomentFirstUnknown(int element);
int MomentElementUnknowns(int element);
void MomentMatrixEntry(int row, int col, double& re, double& im);
// Node p (0 at the centre .. M at the tip) of element i of the last
// evaluation, metres from the boom.
double MomentNode(int element, int p);
int MomentElementsRecomputed();

// E1(jx) = -Ci(x) + j (Si(x) - pi/2) for x > 0.
void ExpIntegralImaginary(double x, double& re, double& im);
