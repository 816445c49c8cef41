#include "core/options_file.h"

#include <cmath>
#include <cstdint>

#include "core/design_state.h"
#include "platform/number_form.h"

namespace {

// One option as it sits in State, with the range a file may hold for it.
struct OptionSlot {
    int16_t* Value;
    int Minimum;
    int Maximum;
    bool IsFlag;
};

// Options 1 to 14 in file order; the mask (item 10) is handled apart.
constexpr int MaskItem = 10;
constexpr int OptionCount = 14;
constexpr int ModelItem = 15;
constexpr size_t MaskWidth = 5;

void OptionSlots(OptionSlot (&slots)[OptionCount + 1]) {
    slots[1] = {&State.MainFore, 0, 15, false};
    slots[2] = {&State.MainBack, 0, 7, false};
    slots[3] = {&State.MainBorder, 0, 7, false};
    slots[4] = {&State.MenuFore, 0, 15, false};
    slots[5] = {&State.MenuBack, 0, 7, false};
    slots[6] = {&State.PopFore, 0, 15, false};
    slots[7] = {&State.PopBack, 0, 7, false};
    slots[8] = {&State.PopHeadFore, 0, 15, false};
    slots[9] = {&State.PopHeadBack, 0, 7, false};
    slots[MaskItem] = {nullptr, 0, 0, false};
    slots[11] = {&State.EgaGraphics, 0, 0, true};
    slots[12] = {&State.AxisColour, 0, 15, false};
    slots[13] = {&State.PlotColour, 0, 15, false};
    slots[14] = {&State.IbmPrinter, 0, 0, true};
}

// The mask as its text alone; in double quotes when reading the text alone
// back would give another mask: an empty or blank mask (the line would be
// passed over and the next line taken for the mask), one with a comma (it
// would end the item) or with blanks at either end (they would be dropped).
// A mask holding a double quote cannot be quoted and stays as it is.
std::string MaskItemText(const std::string& mask) {
    const bool changesOnReading = mask.empty() || mask.front() == ' ' || mask.back() == ' ' ||
                                  mask.find(',') != std::string::npos;
    const bool canBeQuoted = mask.find('"') == std::string::npos;
    return changesOnReading && canBeQuoted ? "\"" + mask + "\"" : mask;
}

}  // namespace

bool OptionsFileHoldsMask(const std::string& mask) {
    const std::string line = MaskItemText(mask) + "\r\n";
    size_t pos = 0;
    std::string back;
    return ScanTextItem(line, pos, back) && back == mask && pos == line.size();
}

void SetDefaultOptions() {
    State.MainFore = 15;
    State.MainBack = 1;
    State.MainBorder = 1;
    State.MenuFore = 1;
    State.MenuBack = 7;
    State.PopFore = 14;
    State.PopBack = 2;
    State.PopHeadFore = 14;
    State.PopHeadBack = 2;
    State.DirMask = "*.KVN";
    State.EgaGraphics = False;
    State.AxisColour = 7;
    State.PlotColour = 14;
    State.IbmPrinter = True;
}

std::string WriteOptionsFile() {
    OptionSlot slots[OptionCount + 1];
    OptionSlots(slots);
    std::string bytes;
    for (int item = 1; item <= OptionCount; ++item) {
        if (item == MaskItem) {
            bytes += MaskItemText(State.DirMask);
        } else {
            bytes += PrintedInteger(*slots[item].Value);
        }
        bytes += "\r\n";
    }
    bytes += PrintedInteger(static_cast<int>(State.Model)) + "\r\n";
    return bytes;
}

bool ReadOptionsFile(const std::string& bytes, std::string& reason) {
    OptionSlot slots[OptionCount + 1];
    OptionSlots(slots);
    int16_t values[OptionCount + 1] = {};
    std::string mask;
    size_t pos = 0;
    for (int item = 1; item <= OptionCount; ++item) {
        if (item == MaskItem) {
            if (!ScanTextItem(bytes, pos, mask)) {
                reason = "FILE ENDS AT ITEM " + std::to_string(item);
                return false;
            }
            if (mask.size() > MaskWidth) {
                reason = "FILE MASK LONGER THAN 5 CHARACTERS";
                return false;
            }
            continue;
        }
        double value = 0;
        bool ok = false;
        if (!ScanNumberItem(bytes, pos, value, ok)) {
            reason = "FILE ENDS AT ITEM " + std::to_string(item);
            return false;
        }
        if (!ok || !std::isfinite(value) || std::fabs(value) > 32767.0) {
            reason = "ITEM " + std::to_string(item) + " IS NOT A NUMBER";
            return false;
        }
        const int whole = RoundHalfEven(value);
        const OptionSlot& slot = slots[item];
        if (slot.IsFlag) {
            values[item] = whole != 0 ? True : False;
        } else if (whole < slot.Minimum || whole > slot.Maximum) {
            reason = "ITEM " + std::to_string(item) + " OUT OF RANGE";
            return false;
        } else {
            values[item] = static_cast<int16_t>(whole);
        }
    }
    // The foreground and background of the main screen, the menus, the pop-up
    // windows and their headings (items 1 and 2, 4 and 5, 6 and 7, 8 and 9)
    // may not be equal: the text would be unreadable.
    for (int item : {1, 4, 6, 8}) {
        if (values[item] == values[item + 1]) {
            reason = "ITEMS " + std::to_string(item) + " AND " + std::to_string(item + 1) +
                     " ARE THE SAME COLOUR";
            return false;
        }
    }
    // The model, the last item, is missing from a file written before it was
    // an option: such a file selects the induced-EMF model.
    EngineModel model = EngineModel::InducedEmf;
    double modelValue = 0;
    bool modelOk = false;
    if (ScanNumberItem(bytes, pos, modelValue, modelOk)) {
        if (!modelOk || !std::isfinite(modelValue) || std::fabs(modelValue) > 32767.0) {
            reason = "ITEM " + std::to_string(ModelItem) + " IS NOT A NUMBER";
            return false;
        }
        const int whole = RoundHalfEven(modelValue);
        if (whole != static_cast<int>(EngineModel::InducedEmf) &&
            whole != static_cast<int>(EngineModel::MomentMethod)) {
            reason = "ITEM " + std::to_string(ModelItem) + " OUT OF RANGE";
            return false;
        }
        model = static_cast<EngineModel>(whole);
    }
    for (int item = 1; item <= OptionCount; ++item) {
        if (item != MaskItem) *slots[item].Value = values[item];
    }
    State.DirMask = mask;
    State.Model = model;
    reason.clear();
    return true;
}
