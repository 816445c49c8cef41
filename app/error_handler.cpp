// The program-wide error handler: reports the errors a user can do something
// about and lets the program go on, asks about a drive that is not ready and
// a printer that is not ready or fails, and ends the program on every other
// error, after saving the design in memory to the rescue file.
#include "app/error_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/main_display.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/number_form.h"
#include "platform/printer.h"
#include "platform/system.h"
#include "ui/makewind.h"

namespace {

// The rescue file is a design file the picker's default mask shows. It never
// takes the place of a file that is there already (a design the user saved
// under that name, or an earlier rescue): the first free one of RESCUE.KVN,
// RESCUE2.KVN ... RESCUE99.KVN is written.
constexpr int RescueNames = 99;

std::string RescueFileName(int number) {
    return number == 1 ? "RESCUE.KVN" : "RESCUE" + std::to_string(number) + ".KVN";
}
constexpr int UnexpectedErrorStatus = 2;
// Row 25 from column 5 leaves room for 76 characters.
constexpr size_t StatusWidth = 76;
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

// Moves the finished temporary file to target unless target exists; errno
// tells why not (EEXIST: the name is taken).
bool MoveIntoFreeName(const std::string& temporary, const std::string& target) {
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the no-replace rename: a hard link fails just the same.
    if (link(temporary.c_str(), target.c_str()) != 0) return false;
    unlink(temporary.c_str());
    return true;
}

// Writes bytes to the first free rescue name in folder, through a temporary
// file in the same folder, synced and then moved to its name, so that the
// rescue file is there whole or not at all. Returns the path, or "" on failure.
std::string WriteWhole(std::string folder, const std::string& bytes) {
    if (folder.empty()) return "";
    if (folder.back() != '/') folder += '/';
    std::string temporary = folder + ".RESCUE.KVN.XXXXXX";
    std::vector<char> name(temporary.begin(), temporary.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) return "";
    temporary.assign(name.data());

    bool ok = fchmod(fd, 0644) == 0;
    size_t written = 0;
    while (ok && written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        written += static_cast<size_t>(n);
    }
    if (ok && fsync(fd) != 0) ok = false;
    if (close(fd) != 0) ok = false;
    std::string target;
    for (int number = 1; ok && number <= RescueNames; ++number) {
        target = folder + RescueFileName(number);
        if (MoveIntoFreeName(temporary, target)) break;
        if (errno != EEXIST || number == RescueNames) ok = false;
    }
    if (!ok) {
        unlink(temporary.c_str());
        return "";
    }
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return target;
}

}  // namespace

ErrorAction HandleError(int errorNumber) {
    if (const char* message = ReportMessage(errorNumber)) {
        ShowStatus(message);
        TwoBeeps();
        State.ErrorFlag = True;
        return ErrorAction::Continue;
    }
    switch (errorNumber) {
        case ErrDiskNotReady:
            ShowStatus(DiskQuestion);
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
                ShowStatus(cause);
                HoldStatus();
                PlaceCursor(24, 1);
                SetColours(State.MenuFore, State.MenuBack);
                PrintText(std::string(ScreenColumns, ' '));
                PlaceCursor(24, 5);
                PrintText(cause);
                SetColours(State.MainFore, State.MainBack);
            }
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
    const std::string bytes = WriteDesignFile({State.Design, State.Results});
    const std::string home =
        State.HomeDir.empty() ? CurrentFolder() : ResolveDosName(State.HomeDir);
    std::string written = WriteWhole(home, bytes);
    if (!written.empty()) return written;
    const char* tmp = std::getenv("TMPDIR");
    written = WriteWhole(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", bytes);
    if (!written.empty()) return written;
    if (tmp != nullptr && *tmp != '\0') written = WriteWhole("/tmp", bytes);
    return written;
}
