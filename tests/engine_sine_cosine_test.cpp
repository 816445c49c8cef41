// The engine's sine and cosine over arrays: every path gives each argument
// the same value whatever else is in its vector, the vector and the portable
// paths agree bit for bit, and all stay within SLEEF's one ulp.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/complex_math.h"
#if defined(__x86_64__) && KORVANE_HAVE_SLEEF
#include "engine/complex_math_x86.h"
#endif

namespace {

class PathScope {
  public:
    explicit PathScope(SineCosinePath path) : saved_(SineCosinePathInUse()) {
        UseSineCosinePath(path);
    }
    ~PathScope() { UseSineCosinePath(saved_); }

  private:
    SineCosinePath saved_;
};

// Arguments of the kinds the engine passes: phases of a few to a few hundred
// radians, small ones, zero, negative ones, and multiples of pi/2.
std::vector<double> Arguments() {
    std::mt19937_64 random(7);
    std::vector<double> x;
    for (int q = 0; q < 60000; ++q) {
        x.push_back(std::uniform_real_distribution<double>(-40, 40)(random));
    }
    for (int q = 0; q < 20000; ++q) {
        x.push_back(std::uniform_real_distribution<double>(0, 400)(random));
    }
    for (int q = 0; q < 10000; ++q) {
        x.push_back(std::exp(std::uniform_real_distribution<double>(-30, 0)(random)));
    }
    for (int m = -64; m <= 64; ++m) x.push_back(m * 1.5707963267948966);
    x.push_back(0);
    x.push_back(-0.0);
    return x;
}

int64_t UlpDistance(double a, double b) {
    auto ordered = [](double v) {
        const int64_t bits = std::bit_cast<int64_t>(v);
        return bits < 0 ? INT64_MIN - bits : bits;
    };
    return std::llabs(ordered(a) - ordered(b));
}

void Compute(SineCosinePath path, const std::vector<double>& x, std::vector<double>& s,
             std::vector<double>& c) {
    PathScope scope(path);
    s.assign(x.size(), 0);
    c.assign(x.size(), 0);
    SineCosine(x.data(), static_cast<int>(x.size()), s.data(), c.data());
}

TEST(EngineSineCosine, EachPathIsTheOneAtATimeValue) {
    // Every run length (whole vectors and part-filled last ones) gives every
    // argument the value it has alone.
    const std::vector<double> x = Arguments();
    for (SineCosinePath path :
         {SineCosinePath::Vector, SineCosinePath::Scalar, SineCosinePath::WithoutFusedMultiplyAdd,
          SineCosinePath::CLibrary}) {
        PathScope scope(path);
        for (int length = 1; length <= 19; ++length) {
            for (int first = 0; first + length <= 2000; first += length) {
                double s[19], c[19];
                SineCosine(x.data() + first, length, s, c);
                for (int q = 0; q < length; ++q) {
                    double oneS, oneC;
                    SineCosine(x[first + q], oneS, oneC);
                    ASSERT_EQ(std::bit_cast<uint64_t>(s[q]), std::bit_cast<uint64_t>(oneS))
                        << "length " << length << " argument " << x[first + q];
                    ASSERT_EQ(std::bit_cast<uint64_t>(c[q]), std::bit_cast<uint64_t>(oneC))
                        << "length " << length << " argument " << x[first + q];
                }
            }
        }
    }
}

TEST(EngineSineCosine, VectorAndPortablePathsGiveTheSameBits) {
    if (!SleefAvailable()) GTEST_SKIP() << "built without SLEEF";
    const std::vector<double> x = Arguments();
    std::vector<double> vs, vc, ss, sc;
    Compute(SineCosinePath::Vector, x, vs, vc);
    Compute(SineCosinePath::Scalar, x, ss, sc);
    for (size_t q = 0; q < x.size(); ++q) {
        ASSERT_EQ(std::bit_cast<uint64_t>(vs[q]), std::bit_cast<uint64_t>(ss[q])) << x[q];
        ASSERT_EQ(std::bit_cast<uint64_t>(vc[q]), std::bit_cast<uint64_t>(sc[q])) << x[q];
    }
    std::printf("vector path on this processor: %s\n", SineCosineVectorName());
}

#if defined(__x86_64__) && KORVANE_HAVE_SLEEF
TEST(EngineSineCosine, EveryWideInstructionSetThisProcessorHasGivesThePortableBits) {
    // The vector path uses only the widest set; the narrower ones are called
    // here directly, so that a machine with AVX-512 checks the AVX calls too.
    struct Wide {
        const char* name;
        bool present;
        void (*sineCosine)(const double*, int, double*, double*);
    };
    const Wide wides[] = {
        {"AVX", __builtin_cpu_supports("avx") != 0, SleefSineCosineAvx},
        {"AVX-512F", __builtin_cpu_supports("avx512f") != 0, SleefSineCosineAvx512},
    };
    const std::vector<double> x = Arguments();
    std::vector<double> ss, sc;
    Compute(SineCosinePath::Scalar, x, ss, sc);
    int checked = 0;
    for (const Wide& wide : wides) {
        if (!wide.present) continue;
        ++checked;
        std::vector<double> s(x.size(), 7), c(x.size(), 7);
        // Whole vectors, then runs of every length with part-filled last vectors.
        wide.sineCosine(x.data(), static_cast<int>(x.size()), s.data(), c.data());
        for (int length = 1; length <= 19; ++length) {
            for (int first = 0; first + length <= 3000; first += length + 1) {
                double rs[20], rc[20];
                rs[length] = rc[length] = 7;
                wide.sineCosine(x.data() + first, length, rs, rc);
                ASSERT_EQ(rs[length], 7) << wide.name << ": written past the end";
                ASSERT_EQ(rc[length], 7) << wide.name << ": written past the end";
                for (int q = 0; q < length; ++q) {
                    ASSERT_EQ(std::bit_cast<uint64_t>(rs[q]), std::bit_cast<uint64_t>(ss[first + q]))
                        << wide.name << " length " << length << " argument " << x[first + q];
                    ASSERT_EQ(std::bit_cast<uint64_t>(rc[q]), std::bit_cast<uint64_t>(sc[first + q]))
                        << wide.name << " length " << length << " argument " << x[first + q];
                }
            }
        }
        for (size_t q = 0; q < x.size(); ++q) {
            ASSERT_EQ(std::bit_cast<uint64_t>(s[q]), std::bit_cast<uint64_t>(ss[q]))
                << wide.name << " argument " << x[q];
            ASSERT_EQ(std::bit_cast<uint64_t>(c[q]), std::bit_cast<uint64_t>(sc[q]))
                << wide.name << " argument " << x[q];
        }
    }
    if (checked == 0) GTEST_SKIP() << "this processor has neither AVX nor AVX-512F";
}
#endif

TEST(EngineSineCosine, EveryPathAgreesWithTheCLibraryToTheLastBitOrTwo) {
    const std::vector<double> x = Arguments();
    std::vector<double> cs, cc;
    Compute(SineCosinePath::CLibrary, x, cs, cc);
    for (size_t q = 0; q < x.size(); ++q) {
        double s, c;
        sincos(x[q], &s, &c);
        ASSERT_EQ(cs[q], s);
        ASSERT_EQ(cc[q], c);
    }
    if (!SleefAvailable()) GTEST_SKIP() << "built without SLEEF";
    for (SineCosinePath path : {SineCosinePath::Vector, SineCosinePath::Scalar,
                                SineCosinePath::WithoutFusedMultiplyAdd}) {
        std::vector<double> s, c;
        Compute(path, x, s, c);
        long differing = 0;
        for (size_t q = 0; q < x.size(); ++q) {
            // Both are within an ulp of the true value; near a zero of sine
            // or cosine the absolute error matters, not the ulp.
            const bool nearZeroS = std::fabs(cs[q]) < 1e-12, nearZeroC = std::fabs(cc[q]) < 1e-12;
            if (!nearZeroS) {
                EXPECT_LE(UlpDistance(s[q], cs[q]), 2) << x[q];
            }
            if (!nearZeroC) {
                EXPECT_LE(UlpDistance(c[q], cc[q]), 2) << x[q];
            }
            EXPECT_NEAR(s[q], cs[q], 1e-15 * (1 + std::fabs(x[q])));
            EXPECT_NEAR(c[q], cc[q], 1e-15 * (1 + std::fabs(x[q])));
            if (s[q] != cs[q] || c[q] != cc[q]) ++differing;
        }
        // SLEEF's values are its own, not a copy of the C library's.
        EXPECT_GT(differing, 0);
    }
}

}  // namespace
