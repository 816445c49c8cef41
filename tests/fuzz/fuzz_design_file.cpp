// The design-file reader on any bytes: it never crashes, every design it
// accepts has finite values within the program's ranges, and a design it
// accepts survives the save/read round trip: the bytes written for it read
// back to values within the seven digits of the file, and writing those gives
// the same bytes again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/design_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

bool Close(float a, float b) {
    return a == b || std::fabs(a - b) <= 1e-6f * std::fmax(std::fabs(a), std::fabs(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    DesignFileRecord firstFile;
    std::string reason;
    if (!ReadDesignFile(bytes, firstFile, reason)) {
        Check(!reason.empty());
        return 0;
    }
    const DesignRecord& first = firstFile.Design;
    const ResultsRecord& firstResults = firstFile.Results;
    Check(first.ElementCount >= 0 && first.ElementCount <= MaxElements);
    for (float v : {firstResults.Gain, firstResults.FrontToBack, firstResults.ZinReal,
                    firstResults.ZinImag, first.Frequency})
        Check(std::isfinite(v));
    for (int i = 1; i <= first.ElementCount; ++i) {
        for (float v : {first.ElementLength[i], first.ElementSpacing[i], first.ElementDiameter[i]})
            Check(v >= 0 && v <= MaxDimension);
    }
    Check(first.Frequency == 0 ||
          (first.Frequency >= MinFrequency && first.Frequency <= MaxFrequency));

    const std::string written = WriteDesignFile(firstFile);
    DesignFileRecord secondFile;
    Check(ReadDesignFile(written, secondFile, reason));
    const DesignRecord& second = secondFile.Design;
    const ResultsRecord& secondResults = secondFile.Results;
    Check(second.Title == first.Title && second.LastSaved == first.LastSaved &&
          second.Source == first.Source && second.Comments == first.Comments);
    Check(second.ElementCount == first.ElementCount);
    Check(Close(secondResults.Gain, firstResults.Gain) &&
          Close(secondResults.FrontToBack, firstResults.FrontToBack) &&
          Close(secondResults.ZinReal, firstResults.ZinReal) &&
          Close(secondResults.ZinImag, firstResults.ZinImag) &&
          Close(second.Frequency, first.Frequency));
    for (int i = 1; i <= first.ElementCount; ++i) {
        Check(Close(second.ElementLength[i], first.ElementLength[i]));
        Check(Close(second.ElementSpacing[i], first.ElementSpacing[i]));
        Check(Close(second.ElementDiameter[i], first.ElementDiameter[i]));
    }
    Check(WriteDesignFile(secondFile) == written);
    return 0;
}
