// The program-wide error handler: reports the errors a user can do something
// about and lets the program go on, asks about a drive that is not ready and
// a printer that is not ready or fails, and ends the program on every other
// error, after saving the design in memory to the rescue file.
#include "app/error_handler.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/options.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/lifecycle.h"
#include "platform/number_form.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// The rescue file is a design file the picker's default mask shows. It never
// takes the place of a file that is there already (a design the user saved
// under that name, an earlier rescue, another session's): it is published as
// the first free one of RESCUE.KVN, RESCUE2.KVN ... (platform/files.h).
constexpr int UnexpectedErrorStatus = 2;
// Row 25 from column 5 leaves room for 76 characters.
constexpr size_t StatusWidth = 76;

// The errors that are reported on the status line before the program goes on.
const char* ReportMessage(int errorNumber) {
    switch (errorNumber) {
        case ErrBadFileName:
            return "** ERROR - Invalid file name";
        case ErrFileNotFound:
            return "** ERROR - File not found";
        case ErrPathNotFound:
            return "** ERROR - Path not found";
        case ErrDeviceUnavailable:
            return "** ERROR - Device not available";
        case ErrDiskFull:
            return "** ERROR - Disk full";
        case ErrPermissionDenied:
            return "** ERROR - Permission denied";
        case ErrDeviceIO:
            return "** ERROR - Device I/O error";
        case ErrTooManyFiles:
            return "** ERROR - Too many files open";
        case ErrRenameAcrossDisks:
            return "** ERROR - Rename across disks";
        default:
            return nullptr;
    }
}

// A colour that shows on the plot screen's background: the menu's foreground
// where it differs from that background (on the default colours it does not),
// else the plot texts' colour, else white.
int VisibleOnPlot() {
    for (int colour : {static_cast<int>(State.MenuFore), static_cast<int>(State.MainFore), 15}) {
        const int c = colour & 15;
        if (c != 0 && c != GraphicsBackground()) return c;
    }
    return 15;
}

// A message on a row from column 5, as ShowStatus writes it on the status row
// of the text screen; on a plot screen the row is blanked to the background
// and the message drawn in a colour that shows there.
void ShowMessage(int row, const std::string& message) {
    if (ScreenMode() == TextMode) {
        if (row == 25) {
            ShowStatus(message);
        } else {
            PlaceCursor(row, 1);
            SetColours(State.MenuFore, State.MenuBack);
            PrintText(std::string(ScreenColumns, ' '));
            PlaceCursor(row, 5);
            PrintText(message);
            SetColours(State.MainFore, State.MainBack);
        }
        return;
    }
    GraphicsText(row, 1, std::string(GraphicsTextColumns, ' '), 0);
    GraphicsText(row, 5, message, VisibleOnPlot());
}

constexpr const char* DiskQuestion =
    "** ERROR - Disk drive not ready - Press C to Continue, R to Retry, Q to Quit: ";
constexpr const char* PrinterQuestion =
    "** ERROR - Printer not ready - Press C to Continue, R to Retry, Q to Quit: ";

// C, R or Q in either case; every other character is passed over. An
// extended key arrives as two characters, 0 and its scan code, read one after
// the other; the scan code is never taken as an answer, so that Page Down
// (81, "Q"), Ins (82, "R") or F9 (67, "C") cannot quit, retry or go on.
ErrorAction AskContinueRetryQuit(int errorNumber) {
    for (;;) {
        const int character = WaitChar();
        if (character == 0) {
            WaitChar();
            continue;
        }
        const char answer = UpperCase(static_cast<char>(character));
        if (answer == 'C') {
            State.ErrorFlag = True;
            return ErrorAction::Continue;
        }
        if (answer == 'R') return ErrorAction::Retry;
        if (answer == 'Q') {
            const std::string rescued = WriteRescueFile();
            std::string farewell = "KORVANE: ended after error " + std::to_string(errorNumber);
            farewell += rescued.empty() ? "" : "; the design in memory is saved in " + rescued;
            SetFarewellMessage(farewell);
            return ErrorAction::Terminate;
        }
    }
}

[[noreturn]] void UnexpectedError(int errorNumber) {
    if (ScreenMode() != TextMode) SetScreenMode(TextMode);
    DrawMainDisplay();
    int16_t explode = True;
    int16_t shadow = True;
    MakeWindow(10, 10, 18, 70, 1, State.PopFore, State.PopBack, explode, shadow,
               "UNEXPECTED ERROR");
    const int attribute = TextAttribute(State.PopFore, State.PopBack);
    PutClipped(" An unexpected error has occured of type no. " +
                   GeneralNumber(static_cast<float>(errorNumber)),
               12, 12, attribute);
    PutClipped(" Please quote the above number and ", 13, 12, attribute);
    PutClipped(" circumstances in any fault report", 14, 12, attribute);
    PutClipped(" This problem may have been caused ", 15, 12, attribute);
    PutClipped(" by asking a 'silly question' ", 16, 12, attribute);
    TwoBeeps();
    PutClipped("HIT ANY KEY TO EXIT ", 17, 25, attribute);
    WaitKey();

    const std::string rescued = WriteRescueFile();
    std::string farewell =
        "KORVANE: stopped by unexpected error " + std::to_string(errorNumber) + "; ";
    farewell += rescued.empty() ? "there was no design in memory to save"
                                : "the design in memory is saved in " + rescued;
    SetFarewellMessage(farewell);
    ProgramEnd(UnexpectedErrorStatus);
}

// The places the rescue file goes to, in order: the series of rescue names
// in the start folder (the current one before LoadOptions has set it), else
// in the temporary folder. The start folder is named by the Linux path kept
// at the start, so that nothing is read from the disk here (this runs before
// every key wait) and a DOS alias that changes meanwhile does not matter.
std::vector<std::string> RescuePaths() {
    std::vector<std::string> folders;
    if (State.HomeDir.empty()) {
        folders.push_back(CurrentFolder(""));
    } else {
        const std::string home = HomeFile("");
        folders.push_back(!home.empty() && home[0] == '/' ? home : ResolveDosName(State.HomeDir));
    }
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0') folders.push_back(tmp);
    folders.push_back("/tmp");
    std::vector<std::string> paths;
    for (std::string folder : folders) {
        if (folder.empty()) continue;
        if (folder.back() != '/') folder += '/';
        paths.push_back(folder + RescueFileName);
    }
    return paths;
}

}  // namespace

ErrorAction HandleError(int errorNumber) {
    if (const char* message = ReportMessage(errorNumber)) {
        ShowMessage(25, message);
        TwoBeeps();
        State.ErrorFlag = True;
        return ErrorAction::Continue;
    }
    switch (errorNumber) {
        case ErrDiskNotReady:
            ShowMessage(25, DiskQuestion);
            TwoBeeps();
            return AskContinueRetryQuit(errorNumber);
        case ErrDeviceTimeout:
        case ErrDeviceFault:
        case ErrOutOfPaper:
            // The cause first (the file and the system's reason, or what the
            // printer command said), held long enough to be read; it stays
            // on the row above while the question waits.
            if (!PrinterProblem().empty()) {
                std::string cause = " PRINTER: " + PrinterProblem() + " ";
                // Too long: the start of the file name gives way to the reason.
                if (cause.size() > StatusWidth) {
                    cause = " PRINTER: ..." + cause.substr(cause.size() - (StatusWidth - 13));
                }
                ShowMessage(25, cause);
                HoldStatus();
                ShowMessage(24, cause);
            }
            for (int i = 0; i < 12; ++i) {
                ShowMessage(25, PrinterQuestion);
                Beep();
            }
            ShowMessage(25, PrinterQuestion);
            return AskContinueRetryQuit(errorNumber);
        default:
            UnexpectedError(errorNumber);
    }
}

std::string WriteRescueFile() {
    if (!DesignPresent()) return "";
    const std::string bytes = WriteDesignFile({State.Design, State.Results});
    for (const std::string& first : RescuePaths()) {
        std::string published;
        if (PublishNewFile(first, bytes, published) == 0) return published;
    }
    return "";
}

void PrepareRescueFile() {
    if (!DesignPresent()) {
        PrepareRescue({}, "");
        return;
    }
    // The free name is found when the rescue is written.
    PrepareRescue(RescuePaths(), WriteDesignFile({State.Design, State.Results}));
}

void AnnounceRescuedDesigns() {
    const std::string options = HomeFile(OptionsFileName);
    struct stat info;
    const bool haveOptions = stat(options.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    const timespec lastStart = haveOptions ? info.st_mtim : timespec{0, 0};
    auto newer = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    std::string folder = HomeFile("");
    if (folder.empty() || folder[0] != '/') folder = ResolveDosName(State.HomeDir);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    int found = 0;
    std::string newest;
    timespec newestTime{0, 0};
    if (DIR* dir = folder.empty() ? nullptr : opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            const std::string upper = UpperCase(name);
            if (upper.rfind("RESCUE", 0) != 0 || upper.size() < 10 ||
                upper.compare(upper.size() - 4, 4, ".KVN") != 0) {
                continue;
            }
            struct stat file;
            if (stat((folder + name).c_str(), &file) != 0 || !S_ISREG(file.st_mode)) continue;
            if (!newer(file.st_mtim, lastStart)) continue;
            ++found;
            if (newest.empty() || newer(file.st_mtim, newestTime)) {
                newest = name;
                newestTime = file.st_mtim;
            }
        }
        closedir(dir);
    }
    // This start is the last one from now on.
    if (haveOptions) utimensat(AT_FDCWD, options.c_str(), nullptr, 0);
    if (found == 0) return;
    const std::string shownName = DosNameOf(folder.substr(0, folder.size() - 1), newest);
    std::string message =
        found == 1 ? " RESCUED DESIGN FOUND: " + shownName + " - OPEN IT WITH FILE / OPEN "
                   : " " + std::to_string(found) + " RESCUED DESIGNS FOUND, THE NEWEST " +
                         shownName + " - USE FILE / OPEN ";
    if (message.size() > StatusWidth) message.resize(StatusWidth);
    DrawMainDisplay();
    ShowStatus(message);
    HoldStatus();
}
