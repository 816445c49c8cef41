#include "app/help_viewer.h"

#include <cstdint>
#include <string>

#include "app/main_display.h"
#include "app/options.h"
#include "core/design_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "ui/makewind.h"

namespace {

constexpr int HelpChannel = 2;
constexpr int PageLines = 15;
constexpr int FirstRow = 6;
constexpr int TextColumn = 3;
constexpr size_t LineWidth = 76;

// Opens the help file afresh; false when the error handler refused it.
bool OpenHelpFile(const std::string& name) {
    State.ErrorFlag = False;
    FileOpenInput(HelpChannel, name);
    return !State.ErrorFlag && FileIsOpen(HelpChannel);
}

}  // namespace

void ShowHelp() {
    ShowStatus(" USE PAGE UP ,PAGE DOWN , OR END TO QUIT");
    int16_t explode = 1, shadow = 1;
    MakeWindow(3, 2, 22, 79, 1, State.PopFore, State.PopBack, explode, shadow, "KORVANE HELP");

    const std::string name = HomeFile("KORVANE.HLP");
    if (!OpenHelpFile(name)) {
        ShowStatus(" YOU MUST START KORVANE IN THE SAME DRIVE /DIR AS THE HELP FILE");
        Beep();
        Beep();
        HoldStatus();  // the menu bar takes row 25 right after
        return;
    }

    const int attribute = State.PopBack * 16 + State.PopFore;
    int linesRead = 0;
    bool done = false;
    while (!done) {
        for (int i = 1; i <= PageLines && FileIsOpen(HelpChannel) && !FileAtEnd(HelpChannel); ++i) {
            std::string line;
            if (!FileReadLine(HelpChannel, line)) break;
            if (line.size() > LineWidth) line.resize(LineWidth);
            ++linesRead;
            PutText(line, i + FirstRow - 1, TextColumn, attribute);
        }

        bool pageDone = false;
        while (!pageDone) {
            const std::string key = WaitKey();
            if (key == "\x1b" || IsExtended(key, KeyEnd)) {
                done = true;
                pageDone = true;
            } else if (IsExtended(key, KeyPgUp)) {
                FileClose(HelpChannel);
                if (!OpenHelpFile(name)) {
                    done = true;
                } else {
                    for (int skip = linesRead - 2 * PageLines; skip > 0; --skip) {
                        std::string line;
                        if (FileAtEnd(HelpChannel) || !FileReadLine(HelpChannel, line)) break;
                    }
                }
                linesRead = linesRead > 2 * PageLines ? linesRead - 2 * PageLines : 0;
                pageDone = true;
            } else if (IsExtended(key, KeyPgDn)) {
                pageDone = true;
            }
        }

        const std::string blanks(LineWidth, ' ');
        for (int row = FirstRow; row < FirstRow + PageLines; ++row) {
            PutText(blanks, row, TextColumn, attribute);
        }
    }
    if (FileIsOpen(HelpChannel)) FileClose(HelpChannel);
}
