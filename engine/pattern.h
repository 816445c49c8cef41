// The far field of the array in the E and H planes, from the currents of the
// last evaluation. One field sum serves the gain and front-to-back ratio, the
// side-lobe scan and the pattern plots.
#pragma once

#include <string>

#include "core/design_state.h"

// The per-element values of the field sum, taken once from State: currents,
// k*h, cos(k*h), 1 - cos(k*h) and k*S.
struct FieldTerms {
    int Count = 0;
    double CurrentRe[MaxElements + 1] = {};
    double CurrentIm[MaxElements + 1] = {};
    double KH[MaxElements + 1] = {};
    double CosKH[MaxElements + 1] = {};
    double OneMinusCosKH[MaxElements + 1] = {};
    double KS[MaxElements + 1] = {};
};
void PrepareFieldTerms(FieldTerms& terms);

// The two planes of the pattern: E, the plane of the elements, and H, the
// plane across them.
enum class Plane { E, H };

// E(theta) = 60 * sum of I_i * f_i(theta) * exp(j k S_i cos theta), given
// cos(theta) and sin(theta). H plane: f = 1 - cos(kh); E plane:
// f = (cos(kh sin theta) - cos(kh)) / cos theta, 0 where cos theta is 0.
void ArrayField(const FieldTerms& terms, bool ePlane, double cosTheta, double sinTheta, double& re,
                double& im);
// ArrayField at count angles in one pass: re[p], im[p] from cosTheta[p],
// sinTheta[p]. Each result is the one ArrayField gives for its angle.
void ArrayFields(const FieldTerms& terms, bool ePlane, int count, const double* cosTheta,
                 const double* sinTheta, double* re, double* im);

// The angle from the forward direction at which the reference level is taken.
constexpr double ReferenceAngle = 0.00001;

// 10 log10 |E(ReferenceAngle)|^2 with the factor 1 - cos(kh). A zero forward
// field gives -1000 (every other level then counts as above it).
double ReferenceLevel(const FieldTerms& terms);
double ReferenceLevel();

// Attenuation in dB below the reference, 0..60, at angle theta (radians).
double PatternLevel(const FieldTerms& terms, bool ePlane, double theta, double reference);
double PatternLevel(Plane plane, double theta, double reference);

// The angles of a scan of one plane: 0, then steps of pi/240 (a 32-bit
// constant added to a 32-bit angle) while the angle does not exceed pi as a
// 32-bit real: 241 points from 0 to 180 degrees.
constexpr int ScanPoints = 241;
constexpr float ScanStep = 0.013089969754219055f;
constexpr float ScanEnd = 3.1415927f;
// Fills angles (room for ScanPoints + 1) and returns the count.
int ScanAngles(float* angles);

// One pass over the scan angles of a plane: the attenuation at each angle
// against the reference level of the last evaluation. Returns the count.
// levels[p] is PatternLevel at the scan angle p, all angles computed at once.
int PatternPass(Plane plane, double* levels);
// The same from field terms and a reference level prepared by the caller.
int PatternPass(const FieldTerms& terms, bool ePlane, double reference, double* levels);
// Both planes in one pass (the phases of each angle serve both): eLevels and
// hLevels as PatternPass(Plane::E) and PatternPass(Plane::H) give them.
// eRelative and hRelative, when given, receive the levels in dB relative to
// the reference without any limit (above 0 where the field is stronger than
// the forward one; -1000 for a zero field).
int PatternPasses(double* eLevels, double* hLevels, double* eRelative = nullptr,
                  double* hRelative = nullptr);
// The same from field terms and a reference level prepared by the caller.
int PatternPasses(const FieldTerms& terms, double reference, double* eLevels, double* hLevels,
                  double* eRelative = nullptr, double* hRelative = nullptr);
