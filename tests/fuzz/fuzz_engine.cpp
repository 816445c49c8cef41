// The model check and the engine on any design: every design the model check
// accepts evaluates to finite results (impedance, gain, front-to-back and the
// currents), and a design it refuses is never evaluated.
//
// Input: one byte for the element count (2 to 24), two bytes for the
// frequency (1 to 2000 MHz), then two bytes each for every element's length,
// position and diameter, spread over 0.1 mm to 100 m on a logarithmic scale
// (0 for the value 0), so that thin and thick, short and long elements are
// all reached.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Reader {
    const uint8_t* Data;
    size_t Size;
    size_t Pos = 0;
    unsigned Next16() {
        unsigned v = 0;
        for (int k = 0; k < 2; ++k) v = v << 8 | (Pos < Size ? Data[Pos++] : 0);
        return v;
    }
};

float Dimension(unsigned code) {
    if (code == 0) return 0;
    return static_cast<float>(std::pow(10.0, -4.0 + 6.0 * code / 65535.0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Reader r{data, size};
    const int count = 2 + r.Data[r.Pos++] % (MaxElements - 1);
    ResetState();
    State.Design.Frequency = static_cast<float>(1.0 + 1999.0 * r.Next16() / 65535.0);
    State.Design.ElementCount = static_cast<int16_t>(count);
    for (int i = 1; i <= count; ++i) {
        State.Design.ElementLength[i] = Dimension(r.Next16());
        State.Design.ElementSpacing[i] = Dimension(r.Next16());
        State.Design.ElementDiameter[i] = Dimension(r.Next16());
    }
    if (!ModelProblem().empty()) return 0;
    CalculateDesign();
    for (float v : {State.Results.ZinReal, State.Results.ZinImag, State.Results.Gain,
                    State.Results.FrontToBack})
        Check(std::isfinite(v));
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        Check(std::isfinite(State.CurrentReal[i]) && std::isfinite(State.CurrentImag[i]));
    }
    return 0;
}
