// Self and mutual impedance of sinusoidal-current dipoles by the induced-EMF
// method, referred to the base currents. The wave number is read from
// State.WaveNumber, which the evaluation sets first.
#pragma once

// Self impedance R + jX of an element of half-length h and radius a, given
// sin(kh) and cos(kh).
void SelfImpedance(double sinKh, double cosKh, double h, double a, double& r, double& x);
// SelfImpedance of count elements side by side (entry e of each array is
// element e); each result is the one SelfImpedance gives.
void SelfImpedances(int count, const double* sinKh, const double* cosKh, const double* h,
                    const double* a, double* r, double* x);

// Mutual impedance of element 1 (half-length h1, along which the field is
// integrated) and element 2 (half-length h2, producing the field) at distance d.
// Not symmetric in h1 and h2.
void MutualImpedance(double h1, double h2, double d, double& r, double& x);

// Stores SelfImpedance of element i in the diagonal entry TriIndex(i, i,
// ElementCount) of ZReal/ZImag with the WaveNumber already in State.
void UpdateSelfImpedance(int i);

// The per-element values the mutual impedance needs, formed once per
// evaluation: h, sin(kh), cos(kh) and sin(kh/2).
struct ElementTrig {
    double Half = 0;
    double SinKh = 0;
    double CosKh = 0;
    double SinHalfKh = 0;
};
ElementTrig ElementTrigOf(double k, double h);
// ElementTrigOf of count half-lengths in one pass.
void ElementTrigs(double k, int count, const double* h, ElementTrig* trig);

// MutualImpedance with the wave number given and the element values formed in
// advance; the same result as MutualImpedance(e1.Half, e2.Half, d).
void MutualImpedanceOf(double k, const ElementTrig& e1, const ElementTrig& e2, double d, double& r,
                       double& x);
// MutualImpedanceOf of count pairs in one pass over arrays: pair q is
// trig[first[q]] (along which the field is integrated) and trig[second[q]]
// at distance d[q]. Each result is the one MutualImpedanceOf gives for its
// pair.
void MutualImpedances(double k, int count, const ElementTrig* trig, const int* first,
                      const int* second, const double* d, double* r, double* x);
