// The model check and the engine on any design file: every design the model
// check accepts evaluates to finite results (impedance, gain, front-to-back
// and the currents), and a design it refuses is never evaluated.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    DesignRecord design;
    std::string reason;
    if (!ReadDesignFile(bytes, design, reason)) return 0;
    ResetState();
    DesignToState(design);
    if (!ModelProblem().empty()) return 0;
    CalculateDesign();
    for (float v : {State.ZinReal, State.ZinImag, State.Gain, State.FrontToBack})
        Check(std::isfinite(v));
    for (int i = 1; i <= State.ElementCount; ++i) {
        Check(std::isfinite(State.CurrentReal[i]) && std::isfinite(State.CurrentImag[i]));
    }
    return 0;
}
