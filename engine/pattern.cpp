#include "engine/pattern.h"

#include <cmath>

#include "engine/complex_math.h"

void PrepareFieldTerms(FieldTerms& terms) {
    int n = State.Design.ElementCount;
    if (n < 0) n = 0;
    if (n > MaxElements) n = MaxElements;
    terms.Count = n;
    const double k = State.WaveNumber;
    for (int i = 1; i <= n; ++i) {
        terms.CurrentRe[i] = State.CurrentReal[i];
        terms.CurrentIm[i] = State.CurrentImag[i];
        terms.KH[i] = k * (static_cast<double>(State.Design.ElementLength[i]) / 2);
        terms.CosKH[i] = std::cos(terms.KH[i]);
        terms.OneMinusCosKH[i] = 1 - terms.CosKH[i];
        terms.KS[i] = k * static_cast<double>(State.Design.ElementSpacing[i]);
    }
}

bool IsEPlane(const std::string& plane) {
    return plane == "E" || plane == "e";
}

void ArrayField(const FieldTerms& terms, bool ePlane, double cosTheta, double sinTheta, double& re,
                double& im) {
    double sumRe = 0, sumIm = 0;
    for (int i = 1; i <= terms.Count; ++i) {
        double f;
        if (!ePlane) {
            f = terms.OneMinusCosKH[i];
        } else if (cosTheta == 0) {
            f = 0;
        } else {
            f = (std::cos(terms.KH[i] * sinTheta) - terms.CosKH[i]) / cosTheta;
        }
        double sinPhi, cosPhi;
        sincos(terms.KS[i] * cosTheta, &sinPhi, &cosPhi);
        sumRe += (terms.CurrentRe[i] * cosPhi - terms.CurrentIm[i] * sinPhi) * f;
        sumIm += (terms.CurrentRe[i] * sinPhi + terms.CurrentIm[i] * cosPhi) * f;
    }
    re = 60 * sumRe;
    im = 60 * sumIm;
}

double ReferenceLevel(const FieldTerms& terms) {
    double re, im;
    ArrayField(terms, false, std::cos(ReferenceAngle), std::sin(ReferenceAngle), re, im);
    double power = re * re + im * im;
    if (!(power > 0) || !std::isfinite(power)) return -1000;
    return 10 * Log10(power);
}

double ReferenceLevel() {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return ReferenceLevel(terms);
}

double PatternLevel(const FieldTerms& terms, bool ePlane, double theta, double reference) {
    double sinTheta, cosTheta;
    sincos(theta, &sinTheta, &cosTheta);
    double re, im;
    ArrayField(terms, ePlane, cosTheta, sinTheta, re, im);
    double power = re * re + im * im;
    if (!(power > 0)) return 60;  // a zero field lies 60 dB down or more
    double level = 10 * Log10(power) - reference;
    double attenuation = level > 0 ? 0 : -level;
    if (!(attenuation <= 60)) attenuation = 60;
    return attenuation;
}

double PatternLevel(const std::string& plane, double theta, double reference) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    return PatternLevel(terms, IsEPlane(plane), theta, reference);
}

int ScanAngles(float* angles) {
    int count = 0;
    for (float theta = 0; theta <= ScanEnd && count <= ScanPoints; theta += ScanStep) {
        angles[count++] = theta;
    }
    return count;
}

int PatternPass(const std::string& plane, double* levels) {
    FieldTerms terms;
    PrepareFieldTerms(terms);
    const double reference = ReferenceLevel(terms);
    const bool ePlane = IsEPlane(plane);
    float angles[ScanPoints + 1];
    int count = ScanAngles(angles);
    for (int p = 0; p < count; ++p) levels[p] = PatternLevel(terms, ePlane, angles[p], reference);
    return count;
}
