#include "engine/impedance.h"

#include <cfloat>
#include <cmath>

#include "core/design_state.h"
#include "engine/complex_math.h"

void SelfImpedance(double sinKh, double cosKh, double h, double a, double& r, double& x) {
    const double k = State.WaveNumber;
    // The term of (m, g) equals that of (-m, -g): u and v are the same, so
    // each distinct series is evaluated once and the sum below takes the
    // terms in their full order m = -2..2, g = -1, +1.
    double ci[5][2], si[5][2], cosV[5][2], sinV[5][2];
    // The distinct points: (m, g) = (0, -1), (1, -1), (1, +1), (2, -1), (2, +1).
    constexpr int Points = 5;
    const int pointM[Points] = {0, 1, 1, 2, 2};
    const int pointG[Points] = {-1, -1, 1, -1, 1};
    double xu[Points], pointCi[Points], pointSi[Points], pointCos[Points], pointSin[Points];
    for (int p = 0; p < Points; ++p) {
        const int m = pointM[p], g = pointG[p];
        double z = m * h;
        double u = std::sqrt(a * a + z * z) - g * z;
        if (a / 10 > u) {
            double az = std::fabs(z);
            u = a * a / (2 * az) - a * a * a * a / (8 * az * az * az);
        }
        xu[p] = k * u;
        double v = g * k * z;
        sincos(v, &pointSin[p], &pointCos[p]);
    }
    CosSinIntegrals(xu, Points, pointCi, pointSi);
    for (int p = 0; p < Points; ++p) {
        const int m = pointM[p], gi = pointG[p] < 0 ? 0 : 1;
        ci[m + 2][gi] = pointCi[p];
        si[m + 2][gi] = pointSi[p];
        cosV[m + 2][gi] = pointCos[p];
        sinV[m + 2][gi] = pointSin[p];
        if (m > 0) {
            ci[2 - m][1 - gi] = pointCi[p];
            si[2 - m][1 - gi] = pointSi[p];
            cosV[2 - m][1 - gi] = pointCos[p];
            sinV[2 - m][1 - gi] = pointSin[p];
        }
    }
    // z = 0: the same point for both g.
    ci[2][1] = ci[2][0];
    si[2][1] = si[2][0];
    cosV[2][1] = cosV[2][0];
    sinV[2][1] = -sinV[2][0];
    const double c1 = -4 * cosKh;
    const double coefficient[5] = {1, c1, 4 * cosKh * cosKh + 2, c1, 1};
    double sumR = 0, sumX = 0;
    for (int m = 0; m < 5; ++m) {
        for (int gi = 0; gi < 2; ++gi) {
            sumR = sumR + coefficient[m] * (cosV[m][gi] * ci[m][gi] - sinV[m][gi] * si[m][gi]);
            sumX = sumX - coefficient[m] * (sinV[m][gi] * ci[m][gi] + cosV[m][gi] * si[m][gi]);
        }
    }
    r = 15 * sumR / (sinKh * sinKh);
    x = 15 * sumX / (sinKh * sinKh);
}

ElementTrig ElementTrigOf(double k, double h) {
    ElementTrig e;
    e.Half = h;
    sincos(k * h, &e.SinKh, &e.CosKh);
    e.SinHalfKh = std::sin(k * (h / 2));
    return e;
}

void MutualImpedanceOf(double k, const ElementTrig& e1, const ElementTrig& e2, double d, double& r,
                       double& x) {
    const double h1 = e1.Half, h2 = e2.Half;
    const double s1 = e1.SinKh, s2 = e2.SinKh, c2 = e2.CosKh;
    const double halfH1 = h1 / 2;
    const double dd = d * d;
    const double rs = std::sqrt(h2 * h2 + dd);
    const double r1 = std::sqrt((h2 - halfH1) * (h2 - halfH1) + dd);
    const double r2 = std::sqrt((h2 + halfH1) * (h2 + halfH1) + dd);
    const double r0 = std::sqrt(halfH1 * halfH1 + dd);
    double sin1, cos1, sin0, cos0, sin2, cos2, sinS, cosS, sinD, cosD;
    sincos(k * r1, &sin1, &cos1);
    sincos(k * r0, &sin0, &cos0);
    sincos(k * r2, &sin2, &cos2);
    sincos(k * rs, &sinS, &cosS);
    sincos(k * d, &sinD, &cosD);
    // Field of element 2 half-way out on element 1, and at its centre.
    const double ac = cos1 / r1 - 2 * c2 * cos0 / r0 + cos2 / r2;
    const double as = -sin1 / r1 + 2 * c2 * sin0 / r0 - sin2 / r2;
    const double bc = 2 * cosS / rs - 2 * c2 * cosD / d;
    const double bs = -2 * sinS / rs + 2 * c2 * sinD / d;
    // Simpson's rule over element 1, weighted by its current.
    const double tc = s1 * bc + 4 * e1.SinHalfKh * ac;
    const double ts = s1 * bs + 4 * e1.SinHalfKh * as;
    r = -10 * h1 * ts / (s1 * s2);
    x = 10 * h1 * tc / (s1 * s2);
}

void MutualImpedance(double h1, double h2, double d, double& r, double& x) {
    const double k = State.WaveNumber;
    MutualImpedanceOf(k, ElementTrigOf(k, h1), ElementTrigOf(k, h2), d, r, x);
}

void UpdateSelfImpedance(int i) {
    if (i < 1 || i > MaxElements || State.Design.ElementCount < 1 || State.Design.ElementCount > MaxElements ||
        i > State.Design.ElementCount) {
        return;  // no such entry in the packed matrix
    }
    const double k = State.WaveNumber;
    const double h = static_cast<double>(State.Design.ElementLength[i]) / 2;
    const double a = static_cast<double>(State.Design.ElementDiameter[i]) / 2;
    double sinKh, cosKh, r, x;
    sincos(k * h, &sinKh, &cosKh);
    SelfImpedance(sinKh, cosKh, h, a, r, x);
    int index = TriIndex(i, i, State.Design.ElementCount);
    State.ZReal[index] = StoredReal(r);
    State.ZImag[index] = StoredReal(x);
}
