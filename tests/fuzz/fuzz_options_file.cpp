// The options reader on any bytes: it never crashes, what it accepts lies in
// the options' ranges, and the file written for those options reads back to
// the same options and is written again byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/design_state.h"
#include "core/options_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

struct Options {
    int16_t Values[13];
    std::string Mask;
    bool operator==(const Options& o) const {
        for (int i = 0; i < 13; ++i)
            if (Values[i] != o.Values[i]) return false;
        return Mask == o.Mask;
    }
};

Options Taken() {
    return {{State.MainFore, State.MainBack, State.MainBorder, State.MenuFore, State.MenuBack,
             State.PopFore, State.PopBack, State.PopHeadFore, State.PopHeadBack, State.EgaGraphics,
             State.AxisColour, State.PlotColour, State.IbmPrinter},
            State.DirMask};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    SetDefaultOptions();
    const Options defaults = Taken();
    std::string reason;
    if (!ReadOptionsFile(bytes, reason)) {
        Check(!reason.empty());
        Check(Taken() == defaults);  // State unchanged
        return 0;
    }
    const Options first = Taken();
    for (int16_t colour : {State.MainFore, State.MenuFore, State.PopFore, State.PopHeadFore,
                           State.AxisColour, State.PlotColour})
        Check(colour >= 0 && colour <= 15);
    for (int16_t colour :
         {State.MainBack, State.MainBorder, State.MenuBack, State.PopBack, State.PopHeadBack})
        Check(colour >= 0 && colour <= 7);
    for (int16_t flag : {State.EgaGraphics, State.IbmPrinter}) Check(flag == True || flag == False);
    Check(State.DirMask.size() <= 5);
    Check(OptionsFileHoldsMask(State.DirMask));

    const std::string written = WriteOptionsFile();
    SetDefaultOptions();
    State.DirMask = "?";
    Check(ReadOptionsFile(written, reason));
    Check(Taken() == first);
    Check(WriteOptionsFile() == written);
    return 0;
}
