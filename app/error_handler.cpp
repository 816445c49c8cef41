// The program-wide error handler: reports the errors a user can do something
// about and lets the program go on, asks about a drive or printer that is not
// ready, and ends the program on every other error, after saving the design in
// memory to the rescue file.
#include "app/error_handler.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "app/main_display.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "platform/system.h"
#include "ui/makewind.h"

namespace {

constexpr int UnexpectedErrorStatus = 2;
constexpr int QuitStatus = 1;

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
        default:
            return nullptr;
    }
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
        const int answer = std::toupper(character);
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
    const int attribute = (State.PopBack & 7) * 16 + (State.PopFore & 15);
    PutClipped(" An unexpected error has occured of type no. " +
                   GeneralNumber(static_cast<float>(errorNumber)),
               12, 12, attribute);
    PutClipped(" Please quote the above number and ", 13, 12, attribute);
    PutClipped(" circumstances in any fault report", 14, 12, attribute);
    PutClipped(" This problem may have been caused ", 15, 12, attribute);
    PutClipped(" by asking a 'silly question' ", 16, 12, attribute);
    Beep();
    Beep();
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

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    if (getcwd(buffer.data(), buffer.size()) == nullptr) return "";
    return buffer.data();
}

// The folders the rescue file goes to, in order: the home directory (the
// current one before LoadOptions has set it), else the temporary folder.
std::vector<std::string> RescuePaths() {
    std::vector<std::string> folders;
    folders.push_back(State.HomeDir.empty() ? CurrentFolder() : ResolveDosName(State.HomeDir));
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
        ShowStatus(message);
        Beep();
        Beep();
        State.ErrorFlag = True;
        return ErrorAction::Continue;
    }
    switch (errorNumber) {
        case ErrDiskNotReady:
            ShowStatus(DiskQuestion);
            Beep();
            Beep();
            return AskContinueRetryQuit(errorNumber);
        case ErrDeviceTimeout:
        case ErrOutOfPaper:
            for (int i = 0; i < 12; ++i) {
                ShowStatus(PrinterQuestion);
                Beep();
            }
            ShowStatus(PrinterQuestion);
            return AskContinueRetryQuit(errorNumber);
        default:
            UnexpectedError(errorNumber);
    }
}

std::string WriteRescueFile() {
    if (!DesignPresent()) return "";
    const std::string bytes = WriteDesignFile(DesignFromState());
    for (const std::string& path : RescuePaths()) {
        if (ReplaceFileWhole(path, bytes) == 0) return path;
    }
    return "";
}

void PrepareRescueFile() {
    if (!DesignPresent()) {
        PrepareRescue({}, "");
        return;
    }
    // The folders are looked up again only when the home directory changes.
    static std::string pathsFor = "\n";
    static std::vector<std::string> paths;
    if (pathsFor != State.HomeDir) {
        pathsFor = State.HomeDir;
        paths = RescuePaths();
    }
    PrepareRescue(paths, WriteDesignFile(DesignFromState()));
}
