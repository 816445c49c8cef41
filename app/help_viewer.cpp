#include "app/help_viewer.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/options.h"
#include "core/design_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/services.h"
#include "ui/main_display.h"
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
    const int attribute = TextAttribute(State.PopFore, State.PopBack);

    // The start folder's help file wins; without one, the installed one.
    std::string name = HomeFile("KORVANE.HLP");
    if (ResolveDosName(name).empty() || !std::filesystem::exists(ResolveDosName(name))) {
        const std::string installed = InstalledDataFile("KORVANE.HLP");
        if (!installed.empty()) name = installed;
    }
    if (!OpenHelpFile(name)) {
        // The box says where the file was looked for.
        std::string where = ResolveDosName(name);
        if (where.empty()) where = name;
        if (where.size() > LineWidth) where = where.substr(where.size() - LineWidth);
        PutText("The help file was looked for as:", FirstRow, TextColumn, attribute);
        PutText(where, FirstRow + 1, TextColumn, attribute);
        // The menu bar takes row 25 right after: the message is held.
        ShowRefusal(" YOU MUST START KORVANE IN THE SAME DRIVE /DIR AS THE HELP FILE");
        return;
    }

    // The whole text is read first, so that paging moves by whole pages both
    // ways and never past the last page.
    std::vector<std::string> lines;
    while (FileIsOpen(HelpChannel) && !FileAtEnd(HelpChannel)) {
        std::string line;
        if (!FileReadLine(HelpChannel, line)) break;
        if (line.size() > LineWidth) line.resize(LineWidth);
        lines.push_back(line);
    }
    if (FileIsOpen(HelpChannel)) FileClose(HelpChannel);

    const int count = static_cast<int>(lines.size());
    const std::string blanks(LineWidth, ' ');
    int top = 0;
    bool done = false;
    while (!done) {
        for (int i = 0; i < PageLines; ++i) {
            const int at = top + i;
            PutText(at < count ? lines[at] + blanks.substr(lines[at].size()) : blanks, FirstRow + i,
                    TextColumn, attribute);
        }
        bool pageDone = false;
        while (!pageDone) {
            const std::string key = WaitKey();
            if (key == EscKeyText || key == "q" || key == "Q" || IsExtended(key, KeyEnd)) {
                done = true;
                pageDone = true;
            } else if (IsExtended(key, KeyPgUp)) {
                top = top > PageLines ? top - PageLines : 0;
                pageDone = true;
            } else if (IsExtended(key, KeyPgDn) || IsExtended(key, KeyDown) || key == " ") {
                if (top + PageLines < count) top += PageLines;
                pageDone = true;
            }
        }
    }
    for (int row = FirstRow; row < FirstRow + PageLines; ++row) {
        PutText(blanks, row, TextColumn, attribute);
    }
}
