/*
 * Loads the user's options at start-up, lets the user edit them in a window, and writes them back
 * when the window closes. LoadOptions must run first: it records the home folder that HomeFile
 * uses to name the options file for both reading and writing. OptionsDialog shows fifteen fields
 * and loops over them, storing accepted values in State, with the two pop colours held back until
 * the end. It then calls WriteOptions, which saves the text that WriteOptionsFile returns.
 */
#include "app/options.h"

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/options_file.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/services.h"
#include "ui/dirprog.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// Loading and saving use the same channel, one after the other.
constexpr int OptionsChannel = 1;
// Nine colours (items 0 to 8) and six further fields: mask, graphics, axis, plot, printer and
// model (items 9 to 14). A new field needs this count, a row in the window and a branch in the
// dialog's loop changed together.
constexpr int ItemCount = 15;
constexpr int ListColumn = 22;

// HomeDir as LoadOptions built it, and the Linux path of that folder.
std::string loadedHomeDir;
std::string homeFolderPath;

// Width is the number of characters in the field and Maximum the highest value taken: two for 15,
// one for 7. The lower limit, 0, is given where the field is opened.
struct ColourItem {
    const char* Prompt;
    int Width;
    int16_t Maximum;
};

// The order must match the colours array in OptionsDialog, as one index serves both. Each
// foreground stands directly before its background, which the test for equal colours relies on.
const ColourItem ColourItems[9] = {
    {"MAIN FOREGROUND COLOUR (0-15): ", 2, 15}, {"MAIN BACKGROUND COLOUR (0- 7): ", 1, 7},
    {"MAIN BORDER COLOUR     (0- 7): ", 1, 7},  {"MENU FOREGROUND COLOUR (0-15): ", 2, 15},
    {"MENU BACKGROUND COLOUR (0- 7): ", 1, 7},  {"POP  FOREGROUND COLOUR (0-15): ", 2, 15},
    {"POP  BACKGROUND COLOUR (0- 7): ", 1, 7},  {"POP HEAD FOREGROUND    (0-15): ", 2, 15},
    {"POP HEAD BACKGROUND    (0- 7): ", 1, 7},
};
const char* MaskPrompt = "DIRECTORY FILE MASK          : ";
const char* GraphicsPrompt = "GRAPHICS DISPLAY(E=EGA,C=CGA): ";
const char* AxisPrompt = "GRAPHICS AXIS COLOUR   (0-15): ";
const char* PlotPrompt = "GRAPHICS PLOT COLOUR   (0-15): ";
const char* PrinterPrompt = "PRINTER  (E=EPSON OR I=IBM)  : ";
const char* ModelPrompt = "MODEL(I=INDUCED EMF,M=MOMENT): ";

std::string GraphicsLetter() {
    return State.EgaGraphics ? "E" : "C";
}
std::string PrinterLetter() {
    return State.IbmPrinter ? "I" : "E";
}

// Writes KORVANE.OPT. A file that cannot be written (a folder of that name, a
// folder that refuses new files, a full disk) is reported by the error
// handler; as the main display takes row 25 right after, the outcome then
// waits for a key.
void WriteOptions() {
    // Cleared first, so that the test at the end sees only errors raised by this save.
    State.ErrorFlag = False;
    FileOpenOutput(OptionsChannel, HomeFile(OptionsFileName));
    if (FileIsOpen(OptionsChannel)) {
        const std::string bytes = WriteOptionsFile();
        size_t start = 0;
        // Cuts the text at each CR LF and writes the pieces as lines. For "AB", CR LF, "C", CR LF,
        // the first end is 2 and start moves to 4; the second end is 5 and start becomes 7, the
        // size, so the loop stops without writing an empty last line.
        while (start < bytes.size()) {
            const size_t end = bytes.find("\r\n", start);
            if (end == std::string::npos) {
                // Bytes after the last line end form a last line of their own.
                FileWriteLine(OptionsChannel, bytes.substr(start));
                break;
            }
            FileWriteLine(OptionsChannel, bytes.substr(start, end - start));
            start = end + 2;
        }
        FileClose(OptionsChannel);
    }
    // Tested after the close, so an error raised by opening, writing or closing is reported here.
    if (State.ErrorFlag) {
        // Holds the message already on the status line before the next one replaces it.
        HoldStatus();
        ShowStatus(" KORVANE.OPT CANNOT BE WRITTEN - OPTIONS NOT SAVED ");
        WaitKey();
    }
}

}  // namespace

// The Linux path is used only while State.HomeDir still equals the name LoadOptions built. If it
// has changed, or LoadOptions has not run, the name is formed from HomeDir, which must then end in
// its own separator. The slash is added only where missing, so a start folder of "/" does not give
// a double one.
std::string HomeFile(const std::string& fileName) {
    if (!homeFolderPath.empty() && State.HomeDir == loadedHomeDir) {
        return homeFolderPath + (homeFolderPath.back() == '/' ? "" : "/") + fileName;
    }
    return State.HomeDir + fileName;
}

void LoadOptions() {
    const std::string drive = CurrentDrive();
    std::string home = drive + ":\\" + CurrentDirectory(drive);
    // The root directory may already leave the name ending in a backslash, as in C:\, while a
    // folder such as WORK gives C:\WORK and needs one added.
    if (home.back() != '\\') home += '\\';
    State.HomeDir = home;
    // These two are recorded together with State.HomeDir: HomeFile compares the names to decide
    // whether the path still applies.
    loadedHomeDir = home;
    homeFolderPath = CurrentFolder();

    // Set ahead of the early return below, so these values are in place even when there is no
    // options file.
    State.MatchType = "";
    State.BoomDiameter = 0;
    State.BoomFactor = 0;
    State.ScaleDiameter = 0.001f;

    const std::string name = HomeFile(OptionsFileName);
    State.ErrorFlag = False;
    FileOpenInput(OptionsChannel, name);
    // A missing file is an ordinary case, such as a first run: it gets a plain status line and the
    // defaults. A damaged file, further down, ends with the same defaults but is announced as a
    // refusal.
    if (State.ErrorFlag || !FileIsOpen(OptionsChannel)) {
        ShowStatus("OPTIONS NOT FOUND USING DEFAULTS");
        SetDefaultOptions();
        State.Model = EngineModel::InducedEmf;
        return;
    }
    const std::string bytes = FileReadRest(OptionsChannel);
    FileClose(OptionsChannel);
    std::string reason;
    if (!ReadOptionsFile(bytes, reason)) {
        SetDefaultOptions();
        State.Model = EngineModel::InducedEmf;
        ShowRefusal(" KORVANE.OPT IS DAMAGED - USING DEFAULTS ");
    }
}

void OptionsDialog() {
    ShowStatus(" SELECT USING ARROWS OR END TO QUIT AND SAVE ");
    int16_t explode = 1, shadow = 1;
    MakeWindow(3, 20, 22, 60, 1, State.PopFore, State.PopBack, explode, shadow, "KORVANE OPTIONS");

    // The window and its fields keep the old pop colours while it is open.
    const int fore = State.PopFore;
    const int back = State.PopBack;
    const int attribute = TextAttribute(fore, back);
    int16_t newPopFore = State.PopFore;
    int16_t newPopBack = State.PopBack;

    // Most entries point straight into State, so those edits take effect at once. The pop colours
    // point to local copies, which reach State only after the loop.
    int16_t* colours[9] = {&State.MainFore, &State.MainBack,    &State.MainBorder,
                           &State.MenuFore, &State.MenuBack,    &newPopFore,
                           &newPopBack,     &State.PopHeadFore, &State.PopHeadBack};
    // All the values are drawn once here, because the loop opens only the field of the current
    // item.
    for (int i = 0; i < 9; ++i) {
        PutText(ColourItems[i].Prompt + std::to_string(*colours[i]), 5 + i, ListColumn, attribute);
    }
    PutText(MaskPrompt + State.DirMask, 14, ListColumn, attribute);
    PutText(GraphicsPrompt + GraphicsLetter(), 15, ListColumn, attribute);
    PutText(AxisPrompt + std::to_string(State.AxisColour), 16, ListColumn, attribute);
    PutText(PlotPrompt + std::to_string(State.PlotColour), 17, ListColumn, attribute);
    PutText(PrinterPrompt + PrinterLetter(), 18, ListColumn, attribute);
    PutText(ModelPrompt + ModelLetter(State.Model), 19, ListColumn, attribute);
    PutText("AXIS AND PLOT ONLY VALID WITH EGA", 21, ListColumn, attribute);

    int item = 0;
    bool done = false;
    bool refused = false;
    while (!done) {
        // After a refused value its message stays up while the field opens again.
        if (!refused) ShowStatus(" SELECT USING ARROWS OR HIT END TO QUIT AND SAVE ");
        refused = false;
        int exitKey = 0;
        const int row = 5 + item;
        if (item < 9) {
            const ColourItem& c = ColourItems[item];
            const int16_t before = *colours[item];
            *colours[item] = IntegerField(c.Prompt, before, row, ListColumn, c.Width, fore, back,
                                          c.Maximum, 0, exitKey);
            // A foreground equal to its background would leave that part of
            // the screen unreadable (the border, item 2, has no pair).
            if (item != 2) {
                // Finds the foreground of the pair the item belongs to: items 0 and 1 give 0, 3
                // and 4 give 3, 5 and 6 give 5, 7 and 8 give 7. The background is always the next
                // index.
                const int pairFore = item < 2 ? 0 : item % 2 == 1 ? item : item - 1;
                // Only a changed value is refused. If the pair was already equal when the dialog
                // opened, the user can still move past it to correct the other colour.
                if (*colours[pairFore] == *colours[pairFore + 1] && *colours[item] != before) {
                    *colours[item] = before;
                    // The blank wipes a leftover digit: going back from 15 to 7 would otherwise
                    // leave "75" on the screen.
                    PutText(c.Prompt + std::to_string(before) + " ", row, ListColumn, attribute);
                    exitKey = ExitInvalid;
                }
            }
        } else if (item == 9) {
            // Only a mask that the options file can hold is taken, so that the
            // file always reads back to the same options.
            const std::string mask =
                TextField(MaskPrompt, State.DirMask, row, ListColumn, 5, fore, back, exitKey);
            if (OptionsFileHoldsMask(mask)) {
                State.DirMask = mask;
            } else {
                // Overrides the key that left the field, so even End does not close the dialog on
                // a refused value. State keeps the old mask, which the field shows when it opens
                // again.
                exitKey = ExitInvalid;
            }
        } else if (item == 10) {
            const std::string letter = UpperCase(TextField(GraphicsPrompt, GraphicsLetter(), row,
                                                           ListColumn, 1, fore, back, exitKey));
            if (letter == "E") {
                State.EgaGraphics = True;
            } else if (letter == "C") {
                State.EgaGraphics = False;
            } else {
                exitKey = ExitInvalid;
            }
        } else if (item == 11) {
            State.AxisColour = IntegerField(AxisPrompt, State.AxisColour, row, ListColumn, 2, fore,
                                            back, 15, 0, exitKey);
        } else if (item == 12) {
            State.PlotColour = IntegerField(PlotPrompt, State.PlotColour, row, ListColumn, 2, fore,
                                            back, 15, 0, exitKey);
        } else if (item == 13) {
            const std::string letter = UpperCase(
                TextField(PrinterPrompt, PrinterLetter(), row, ListColumn, 1, fore, back, exitKey));
            if (letter == "E") {
                State.IbmPrinter = False;
            } else if (letter == "I") {
                State.IbmPrinter = True;
            } else {
                exitKey = ExitInvalid;
            }
        } else {
            const std::string letter = UpperCase(TextField(
                ModelPrompt, ModelLetter(State.Model), row, ListColumn, 1, fore, back, exitKey));
            // Starts as the current model, so an invalid letter or the same letter again leaves
            // results and match untouched.
            EngineModel chosen = State.Model;
            if (letter == ModelLetter(EngineModel::InducedEmf)) {
                chosen = EngineModel::InducedEmf;
            } else if (letter == ModelLetter(EngineModel::MomentMethod)) {
                chosen = EngineModel::MomentMethod;
            } else {
                exitKey = ExitInvalid;
            }
            // Results and a match computed with the other model are stale:
            // they go as an evaluation would replace them.
            if (chosen != State.Model) {
                State.Model = chosen;
                ClearResults();
                State.MatchType.clear();
            }
        }

        if (exitKey == KeyEnd) {
            done = true;
        } else if (exitKey == ExitEsc || exitKey == KeyHome) {
            // stay on the item
        } else if (exitKey == KeyUp || exitKey == KeyLeft) {
            // Moving up from item 0 wraps to 14, and moving down from 14 wraps to 0.
            item = item == 0 ? ItemCount - 1 : item - 1;
        } else if (exitKey == ExitInvalid) {
            ShowStatus(" ILEGAL VALUE TRY AGAIN ");
            TwoBeeps();
            refused = true;
        } else {
            item = item == ItemCount - 1 ? 0 : item + 1;
        }
    }

    // The pop colours go into State before WriteOptions, which is given no values and so can save
    // only what State holds.
    State.PopFore = newPopFore;
    State.PopBack = newPopBack;
    WriteOptions();
    DrawMainDisplay();
}
