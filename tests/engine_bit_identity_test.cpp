// The engine's passes over arrays held to the engine's earlier scalar form
// (tests/support/scalar_reference_engine.h) value for value: every 32-bit
// value an evaluation stores, on the example designs and on random designs
// inside the model, and the pattern levels in double.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/complex_math.h"
#include "engine/evaluate.h"
#include "engine/impedance.h"
#include "engine/model_check.h"
#include "engine/pattern.h"
#include "tests/reference_design.h"
#include "tests/support/scalar_reference_engine.h"

namespace {

namespace ref = scalar_reference;

struct Design {
    float frequency = 0;
    int count = 0;
    float length[MaxElements + 1] = {}, position[MaxElements + 1] = {},
                               diameter[MaxElements + 1] = {};
};

void Put(const Design& d, DesignState& s) {
    s = DesignState{};
    s.Design.Frequency = d.frequency;
    s.Design.ElementCount = static_cast<int16_t>(d.count);
    for (int i = 1; i <= d.count; ++i) {
        s.Design.ElementLength[i] = d.length[i];
        s.Design.ElementSpacing[i] = d.position[i];
        s.Design.ElementDiameter[i] = d.diameter[i];
    }
}

Design FromState() {
    Design d;
    d.frequency = State.Design.Frequency;
    d.count = State.Design.ElementCount;
    for (int i = 1; i <= d.count; ++i) {
        d.length[i] = State.Design.ElementLength[i];
        d.position[i] = State.Design.ElementSpacing[i];
        d.diameter[i] = State.Design.ElementDiameter[i];
    }
    return d;
}

// The example designs: the 3-element reference, its first two elements, the
// designs in run/, and the 24-element beam of the benchmarks.
std::vector<Design> ExampleDesigns() {
    std::vector<Design> designs;
    ResetState();
    PutReferenceDesign();
    designs.push_back(FromState());
    Design two = designs.back();
    two.count = 2;
    two.position[2] = 0.3f;
    designs.push_back(two);
    for (const char* name : {"REF144.KVN", "YAGI6M2.KVN", "BEAM20M.KVN"}) {
        std::ifstream in(std::string(KORVANE_SOURCE_DIR) + "/run/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        DesignFileRecord record;
        std::string reason;
        EXPECT_TRUE(ReadDesignFile(bytes.str(), record, reason)) << name << ": " << reason;
        ResetState();
        State.Design = record.Design;
        State.Results = record.Results;
        designs.push_back(FromState());
    }
    Design beam;
    beam.frequency = 144;
    beam.count = 24;
    for (int i = 1; i <= 24; ++i) {
        beam.length[i] = i == 1 ? 1.04f : i == 2 ? 0.98f : 0.94f - 0.002f * i;
        beam.position[i] = i == 1 ? 0 : 0.2f + 0.4f * (i - 2);
        beam.diameter[i] = 0.006f;
    }
    designs.push_back(beam);
    return designs;
}

// Random designs inside the model: 2 to 24 elements from 1 to 2000 MHz,
// lengths of 0.05 to 1.4 wavelengths (mostly near a half wave), gaps of 0.02
// to 0.6 wavelengths, diameters of 0.0002 to 0.03 wavelengths.
std::vector<Design> RandomDesigns(int wanted, unsigned seed) {
    std::mt19937 random(seed);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    std::vector<Design> designs;
    while (static_cast<int>(designs.size()) < wanted) {
        Design d;
        d.frequency = static_cast<float>(std::exp(uniform(std::log(1.0), std::log(2000.0))));
        d.count = std::uniform_int_distribution<int>(2, 24)(random);
        const double lambda = 299.7925 / d.frequency;
        double position = uniform(-0.2, 0.2) * lambda;
        for (int i = 1; i <= d.count; ++i) {
            const bool odd = uniform(0, 1) < 0.1;
            const double length = odd ? uniform(0.05, 1.4) : uniform(0.38, 0.56);
            d.length[i] = static_cast<float>(length * lambda);
            d.diameter[i] =
                static_cast<float>(std::exp(uniform(std::log(2e-4), std::log(3e-2))) * lambda);
            d.position[i] = static_cast<float>(position);
            position += uniform(0.02, 0.6) * lambda;
        }
        Put(d, State);
        if (ModelProblem().empty()) designs.push_back(d);
    }
    return designs;
}

// Distance of two 32-bit reals in units in the last place.
int64_t UlpDistance(float a, float b) {
    auto ordered = [](float v) {
        const int32_t bits = std::bit_cast<int32_t>(v);
        return bits < 0 ? static_cast<int64_t>(INT32_MIN) - bits : static_cast<int64_t>(bits);
    };
    return std::llabs(ordered(a) - ordered(b));
}

// Tally of stored values compared.
struct Tally {
    long values = 0, oneUlp = 0, more = 0;
    long designs = 0, designsDiffering = 0;
    int64_t largest = 0;
    std::string firstMore;
    void Add(float engine, float reference, const std::string& what) {
        ++values;
        const int64_t ulps = UlpDistance(engine, reference);
        if (ulps == 1) ++oneUlp;
        if (ulps > 1) {
            ++more;
            if (firstMore.empty()) firstMore = what;
        }
        largest = std::max(largest, ulps);
    }
    std::string Text() const {
        char text[200];
        std::snprintf(text, sizeof text,
                      "%ld values in %ld designs: %ld one ulp apart, %ld further (largest %lld "
                      "ulp), %ld designs with any difference",
                      values, designs, oneUlp, more, static_cast<long long>(largest),
                      designsDiffering);
        return text;
    }
};

// Every 32-bit value an evaluation stores, State against the reference's record.
void CompareStored(const DesignState& reference, Tally& tally, const std::string& design) {
    const int n = State.Design.ElementCount;
    const long before = tally.oneUlp + tally.more;
    for (int p = 1; p <= n * (n + 1) / 2; ++p) {
        tally.Add(State.ZReal[p], reference.ZReal[p], design + " ZReal " + std::to_string(p));
        tally.Add(State.ZImag[p], reference.ZImag[p], design + " ZImag " + std::to_string(p));
    }
    for (int i = 1; i <= n; ++i) {
        tally.Add(State.CurrentReal[i], reference.CurrentReal[i], design + " CurrentReal");
        tally.Add(State.CurrentImag[i], reference.CurrentImag[i], design + " CurrentImag");
        tally.Add(State.Excitation[i], reference.Excitation[i], design + " Excitation");
    }
    tally.Add(State.WaveNumber, reference.WaveNumber, design + " WaveNumber");
    tally.Add(State.Results.ZinReal, reference.Results.ZinReal, design + " ZinReal");
    tally.Add(State.Results.ZinImag, reference.Results.ZinImag, design + " ZinImag");
    tally.Add(State.Results.Gain, reference.Results.Gain, design + " Gain");
    tally.Add(State.Results.FrontToBack, reference.Results.FrontToBack, design + " FrontToBack");
    tally.Add(State.GainRatio, reference.GainRatio, design + " GainRatio");
    tally.Add(State.FrontToBackRatio, reference.FrontToBackRatio, design + " FrontToBackRatio");
    ++tally.designs;
    if (tally.oneUlp + tally.more > before) ++tally.designsDiffering;
}

// One design through both engines: a full evaluation, then an optimiser's
// trial (a longer element refreshed with UpdateSelfImpedance, and a moved
// element, each followed by a quick evaluation).
void CompareDesign(const Design& d, Tally& full, Tally& quick, const std::string& name) {
    Put(d, State);
    Put(d, ref::Ref);
    CalculateDesign();
    ref::CalculateDesign();
    CompareStored(ref::Ref, full, name);

    const int e = 1 + static_cast<int>(d.count * 0.6) % d.count;
    State.Design.ElementLength[e] *= 1.01f;
    ref::Ref.Design.ElementLength[e] *= 1.01f;
    UpdateSelfImpedance(e);
    ref::UpdateSelfImpedance(e);
    QuickEvaluate();
    ref::QuickEvaluate();
    CompareStored(ref::Ref, quick, name + " longer element");

    const int moved = d.count;  // the last element, moved further out
    State.Design.ElementSpacing[moved] += 0.01f * State.Design.ElementLength[moved];
    ref::Ref.Design.ElementSpacing[moved] = State.Design.ElementSpacing[moved];
    QuickEvaluate();
    ref::QuickEvaluate();
    CompareStored(ref::Ref, quick, name + " moved element");
}

class SineCosinePathScope {
  public:
    explicit SineCosinePathScope(SineCosinePath path) : saved_(SineCosinePathInUse()) {
        UseSineCosinePath(path);
    }
    ~SineCosinePathScope() { UseSineCosinePath(saved_); }

  private:
    SineCosinePath saved_;
};

constexpr int RandomDesignCount = 10000;

TEST(EngineBitIdentity, WithTheCLibrarySineAndCosineEveryStoredValueIsTheSame) {
    // The same sines and cosines as before: the passes over arrays and the
    // one-element updates must then give exactly the earlier values.
    SineCosinePathScope scope(SineCosinePath::CLibrary);
    Tally full, quick;
    int number = 0;
    for (const Design& d : ExampleDesigns()) {
        CompareDesign(d, full, quick, "example " + std::to_string(++number));
    }
    for (const Design& d : RandomDesigns(RandomDesignCount, 1)) {
        CompareDesign(d, full, quick, "random " + std::to_string(++number));
    }
    EXPECT_EQ(full.oneUlp + full.more, 0) << full.Text() << "; first " << full.firstMore;
    EXPECT_EQ(quick.oneUlp + quick.more, 0) << quick.Text() << "; first " << quick.firstMore;
    EXPECT_GT(full.values, 1000000);
}

TEST(EngineBitIdentity, WithTheVectorSineAndCosineStoredValuesDifferAtMostAtRoundingBoundaries) {
    if (!SleefAvailable()) GTEST_SKIP() << "built without SLEEF";
    SineCosinePathScope scope(SineCosinePath::Vector);
    Tally examplesFull, examplesQuick, full, quick;
    int number = 0;
    for (const Design& d : ExampleDesigns()) {
        CompareDesign(d, examplesFull, examplesQuick, "example " + std::to_string(++number));
    }
    for (const Design& d : RandomDesigns(RandomDesignCount, 1)) {
        CompareDesign(d, full, quick, "random " + std::to_string(++number));
    }
    std::printf("vector sine and cosine (%s) against the scalar engine\n", SineCosineVectorName());
    std::printf("  example designs, full evaluation: %s\n", examplesFull.Text().c_str());
    std::printf("  example designs, quick evaluations: %s\n", examplesQuick.Text().c_str());
    std::printf("  random designs, full evaluation: %s\n", full.Text().c_str());
    std::printf("  random designs, quick evaluations: %s\n", quick.Text().c_str());
    RecordProperty("examples", examplesFull.Text() + "; " + examplesQuick.Text());
    RecordProperty("random_full", full.Text());
    RecordProperty("random_quick", quick.Text());
    // The example designs keep every stored value.
    EXPECT_EQ(examplesFull.oneUlp + examplesFull.more, 0) << examplesFull.firstMore;
    EXPECT_EQ(examplesQuick.oneUlp + examplesQuick.more, 0) << examplesQuick.firstMore;
    // Of the random ones, a value may land on the other side of a rounding
    // boundary, and a matrix entry that does moves the solution by as little.
    EXPECT_LT(full.oneUlp + full.more, full.values / 100000) << full.Text();
    EXPECT_LT(quick.oneUlp + quick.more, quick.values / 100000) << quick.Text();
    EXPECT_GT(full.values, 1000000);
}

// Every stored value of one evaluation, as a record to compare later.
DesignState Evaluated(const Design& d) {
    Put(d, State);
    CalculateDesign();
    return State;
}

TEST(EngineBitIdentity, ProcessorsWithoutFusedMultiplyAddStoreTheSameValues) {
    // SLEEF uses fused multiply-add where the processor has it; without it
    // its last bit may differ. This is what that does to the stored values.
    if (!SleefAvailable()) GTEST_SKIP() << "built without SLEEF";
    Tally tally;
    int number = 0;
    for (const Design& d : RandomDesigns(RandomDesignCount, 5)) {
        DesignState withFma, without;
        {
            SineCosinePathScope scope(SineCosinePath::Vector);
            withFma = Evaluated(d);
        }
        {
            SineCosinePathScope scope(SineCosinePath::WithoutFusedMultiplyAdd);
            without = Evaluated(d);
        }
        State = withFma;
        CompareStored(without, tally, "random " + std::to_string(++number));
    }
    std::printf("without fused multiply-add against %s: %s\n", SineCosineVectorName(),
                tally.Text().c_str());
    RecordProperty("without_fma", tally.Text());
    EXPECT_LT(tally.oneUlp + tally.more, tally.values / 100000) << tally.Text();
    EXPECT_GT(tally.values, 1000000);
}

// The pattern levels of both engines, in double.
struct LevelDifference {
    double largest = 0;
    long levels = 0, differing = 0;
};

void CompareLevels(const Design& d, LevelDifference& difference) {
    Put(d, State);
    Put(d, ref::Ref);
    CalculateDesign();
    ref::CalculateDesign();
    // The reference's levels from the reference's currents, the engine's
    // from its own: this is the difference a user could ever see.
    double e[ScanPoints + 1], h[ScanPoints + 1], refE[ScanPoints + 1], refH[ScanPoints + 1];
    ASSERT_EQ(PatternPasses(e, h), ScanPoints);
    ASSERT_EQ(ref::PatternPass("E", refE), ScanPoints);
    ASSERT_EQ(ref::PatternPass("H", refH), ScanPoints);
    for (int p = 0; p < ScanPoints; ++p) {
        for (double delta : {std::fabs(e[p] - refE[p]), std::fabs(h[p] - refH[p])}) {
            ++difference.levels;
            if (delta != 0) ++difference.differing;
            difference.largest = std::max(difference.largest, delta);
        }
    }
}

TEST(EngineBitIdentity, PatternLevelsInDoubleDifferByNoMoreThanRounding) {
    LevelDifference clibrary, vector;
    const std::vector<Design> designs = RandomDesigns(1000, 2);
    {
        SineCosinePathScope scope(SineCosinePath::CLibrary);
        for (const Design& d : designs) CompareLevels(d, clibrary);
    }
    EXPECT_EQ(clibrary.differing, 0) << "largest " << clibrary.largest << " dB";
    if (!SleefAvailable()) GTEST_SKIP() << "built without SLEEF";
    for (const Design& d : designs) CompareLevels(d, vector);
    std::printf("pattern levels, vector sine and cosine: %ld of %ld differ, largest by %.3g dB\n",
                vector.differing, vector.levels, vector.largest);
    RecordProperty("pattern_levels_differing", std::to_string(vector.differing));
    RecordProperty("pattern_levels_largest_dB", std::to_string(vector.largest));
    EXPECT_LT(vector.largest, 1e-9);
}

TEST(EngineBitIdentity, OneElementUpdatesEqualAFullEvaluation) {
    // Whatever changes between quick evaluations (a length refreshed with
    // UpdateSelfImpedance, a position, the frequency, the element count, a
    // matrix entry overwritten), the quick evaluation's mutual entries and
    // results equal those of a full one bit for bit.
    const std::vector<Design> designs = RandomDesigns(300, 3);
    std::mt19937 random(4);
    long trials = 0;
    for (const Design& d : designs) {
        Put(d, State);
        CalculateDesign();
        for (int step = 0; step < 6; ++step) {
            const int e = std::uniform_int_distribution<int>(1, State.Design.ElementCount)(random);
            int expectedEntries = State.Design.ElementCount - 1;
            switch (step) {
                case 0:
                case 3:
                    State.Design.ElementLength[e] *= 0.995f;
                    UpdateSelfImpedance(e);
                    break;
                case 1:
                    State.Design.ElementSpacing[e] += 0.001f;
                    break;
                case 2:  // nothing changed
                    expectedEntries = 0;
                    break;
                case 4:  // an entry overwritten from outside
                    State.ZReal[TriIndex(1, State.Design.ElementCount, State.Design.ElementCount)] = 5;
                    expectedEntries = 1;
                    break;
                case 5:  // the diameter changes only the element's own entry
                    State.Design.ElementDiameter[e] *= 1.1f;
                    UpdateSelfImpedance(e);
                    expectedEntries = 0;
                    break;
            }
            QuickEvaluate();
            EXPECT_EQ(MutualEntriesComputed(), expectedEntries) << "step " << step;
            const DesignState quick = State;
            CalculateDesign();
            EXPECT_EQ(MutualEntriesComputed(), State.Design.ElementCount * (State.Design.ElementCount - 1) / 2);
            const int n = State.Design.ElementCount;
            for (int p = 1; p <= n * (n + 1) / 2; ++p) {
                ASSERT_EQ(std::bit_cast<uint32_t>(quick.ZReal[p]),
                          std::bit_cast<uint32_t>(State.ZReal[p]))
                    << "step " << step << " entry " << p;
                ASSERT_EQ(std::bit_cast<uint32_t>(quick.ZImag[p]),
                          std::bit_cast<uint32_t>(State.ZImag[p]))
                    << "step " << step << " entry " << p;
            }
            for (float ResultsRecord::*field : {&ResultsRecord::ZinReal, &ResultsRecord::ZinImag,
                                                 &ResultsRecord::Gain, &ResultsRecord::FrontToBack}) {
                ASSERT_EQ(std::bit_cast<uint32_t>(quick.Results.*field),
                          std::bit_cast<uint32_t>(State.Results.*field))
                    << "step " << step;
            }
            for (float DesignState::*field : {&DesignState::GainRatio, &DesignState::FrontToBackRatio}) {
                ASSERT_EQ(std::bit_cast<uint32_t>(quick.*field),
                          std::bit_cast<uint32_t>(State.*field))
                    << "step " << step;
            }
            ++trials;
        }
        // A frequency change and an element count change reach every entry.
        State.Design.Frequency *= 1.001f;
        QuickEvaluate();
        EXPECT_EQ(MutualEntriesComputed(), State.Design.ElementCount * (State.Design.ElementCount - 1) / 2);
        if (State.Design.ElementCount > 2) {
            --State.Design.ElementCount;
            QuickEvaluate();
            EXPECT_EQ(MutualEntriesComputed(), State.Design.ElementCount * (State.Design.ElementCount - 1) / 2);
        }
    }
    EXPECT_EQ(trials, 1800);
}

}  // namespace
