// The SLEEF sine and cosine of the 256- and 512-bit x86-64 instruction sets.
// Each lives in a file of its own that the build compiles for its instruction
// set (-mavx, -mavx512f), so that sleef.h declares the entry points and every
// compiler passes the vectors in the registers the library reads; they are
// called only on processors that have the set. Internal to the engine's sine
// and cosine (engine/complex_math.cpp).
#pragma once

// s[q] = sin(x[q]), c[q] = cos(x[q]) for q = 0..count-1, whole vectors read
// and written straight from and to the arrays, a part-filled last vector with
// its missing lanes zero (their results are not kept) and only its own lanes
// written.
void SleefSineCosineAvx(const double* x, int count, double* s, double* c);     // AVX2, FMA4 or AVX
void SleefSineCosineAvx512(const double* x, int count, double* s, double* c);  // AVX-512F
