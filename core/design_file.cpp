#include "core/design_file.h"

#include <cfloat>
#include <cmath>

#include "platform/number_form.h"

namespace {

constexpr const char* LineEnd = "\r\n";
constexpr int ZoneWidth = 14;

// A number in the print zones of an element line: its form, then blanks up to
// the next 14-column zone (14 when it ends exactly on one).
void AppendZoned(std::string& line, float value) {
    line += PrintedNumber(value);
    size_t pad = ZoneWidth - line.size() % ZoneWidth;
    line.append(pad, ' ');
}

std::string WithoutLeadingBlanks(const std::string& text) {
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// The items of a design file in order, for the reasons of a refusal.
struct Reader {
    const std::string& Bytes;
    size_t Pos = 0;
    int Item = 0;
    std::string Reason;

    bool Text(std::string& text) {
        ++Item;
        std::string line;
        if (!ScanLine(Bytes, Pos, line)) return Fail("FILE ENDS EARLY");
        text = WithoutLeadingBlanks(line);
        return true;
    }

    // The next numeric item as a finite 32-bit real (value keeps the 64-bit
    // form of what was read).
    bool Number(float& out, double* value = nullptr) {
        ++Item;
        double read;
        bool ok;
        if (!ScanNumberItem(Bytes, Pos, read, ok)) return Fail("FILE ENDS EARLY");
        if (!ok) return Fail("ITEM " + std::to_string(Item) + " IS NOT A NUMBER");
        if (!std::isfinite(read) || std::fabs(read) > FLT_MAX) {
            return Fail("ITEM " + std::to_string(Item) + " IS OUT OF RANGE");
        }
        out = static_cast<float>(read);
        if (value) *value = read;
        return true;
    }

    // A value must lie in what the program's own commands can produce.
    bool Within(float value, float lowest, float highest, const std::string& what) {
        if (value >= lowest && value <= highest) return true;
        return Fail(what + " IS OUT OF RANGE");
    }

    bool Fail(const std::string& reason) {
        Reason = reason;
        return false;
    }
};

}  // namespace

std::string WriteDesignFile(const DesignFileRecord& record) {
    const DesignRecord& d = record.Design;
    const ResultsRecord& results = record.Results;
    int count = d.ElementCount;
    if (count < 0) count = 0;
    if (count > MaxElements) count = MaxElements;
    std::string out;
    for (const std::string& text :
         {std::string(DesignFileId), d.Title, d.LastSaved, d.Source, d.Comments}) {
        out += text + LineEnd;
    }
    for (float value : {results.Gain, results.FrontToBack, results.ZinReal, results.ZinImag}) {
        out += PrintedNumber(value) + LineEnd;
    }
    out += PrintedInteger(count) + LineEnd;
    for (int i = 1; i <= count; ++i) {
        std::string line;
        AppendZoned(line, d.ElementLength[i]);
        AppendZoned(line, d.ElementSpacing[i]);
        line += PrintedNumber(d.ElementDiameter[i]);
        out += line + LineEnd;
    }
    out += PrintedNumber(d.Frequency) + LineEnd;
    return out;
}

bool IsDesignFile(const std::string& bytes) {
    return bytes.compare(0, 6, "QZ5ORB") == 0;
}

bool ReadDesignFile(const std::string& bytes, DesignFileRecord& record, std::string& reason) {
    reason.clear();
    record = DesignFileRecord();
    DesignRecord& out = record.Design;
    ResultsRecord& results = record.Results;
    if (bytes.empty()) {
        reason = "FILE IS EMPTY";
        return false;
    }
    if (!IsDesignFile(bytes)) {
        reason = "NOT A KORVANE FILE";
        return false;
    }
    Reader r{bytes, 0, 0, {}};
    std::string identification;
    bool good = r.Text(identification) && r.Text(out.Title) && r.Text(out.LastSaved) &&
                r.Text(out.Source) && r.Text(out.Comments) && r.Number(results.Gain) &&
                r.Number(results.FrontToBack) && r.Number(results.ZinReal) &&
                r.Number(results.ZinImag);
    double count = 0;
    float countAsReal = 0;
    good = good && r.Number(countAsReal, &count);
    if (good) {
        // The count is read as a number and taken as an integer.
        bool small = std::fabs(count) < 1e9;
        int whole = small ? RoundHalfEven(count) : -1;
        if (whole < 0 || whole > MaxElements) {
            std::string shown =
                small ? std::to_string(whole) : WithoutLeadingBlanks(GeneralNumber(countAsReal));
            good = r.Fail("ELEMENT COUNT " + shown + " IS OUT OF RANGE");
        } else {
            out.ElementCount = static_cast<int16_t>(whole);
        }
    }
    for (int i = 1; good && i <= out.ElementCount; ++i) {
        const std::string element = "ELEMENT " + std::to_string(i);
        good = r.Number(out.ElementLength[i]) &&
               r.Within(out.ElementLength[i], MinDimension, MaxDimension, element + " LENGTH") &&
               r.Number(out.ElementSpacing[i]) &&
               r.Within(out.ElementSpacing[i], MinDimension, MaxDimension, element + " POSITION") &&
               r.Number(out.ElementDiameter[i]) &&
               r.Within(out.ElementDiameter[i], MinDimension, MaxDimension, element + " DIAMETER");
    }
    good = good && r.Number(out.Frequency);
    // 0 is the frequency of a design whose frequency was never entered.
    if (good && out.Frequency != 0) {
        good = r.Within(out.Frequency, MinFrequency, MaxFrequency, "FREQUENCY");
    }
    // Results far beyond any the engine gives (it never reaches a million
    // ohms or dB) are not results of this design: they are read as none
    // computed, so the design is kept and its file writes back to itself
    // (near such magnitudes seven digits no longer hold a 32-bit real).
    if (good) {
        for (float value : {results.Gain, results.FrontToBack, results.ZinReal, results.ZinImag}) {
            if (std::fabs(value) > MaxStoredResult) {
                results = ResultsRecord();
                break;
            }
        }
    }
    if (!good) reason = r.Reason;
    return good;
}
