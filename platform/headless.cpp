// The headless driver: the machine without a terminal, keys from a script.
#include "platform/headless.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/png_file.h"
#include "platform/printer.h"
#include "platform/system.h"
#include "platform/terminal.h"

namespace {

// Thrown through the program code to the driver; nothing else catches them.
struct ScriptEnded {};
struct ProgramEnded {
    int Status;
};

// A depth rather than a flag, so when one run is nested in another the inner one's return leaves
// the outer still active.
int runDepth = 0;
// Empty means no session is open; HeadlessStart and HeadlessStop both test it for that.
std::string folder;
std::string previousDirectory;
std::string dateOverride;
std::string timeOverride;

std::string CurrentWorkingDirectory() {
    char path[PATH_MAX];
    if (getcwd(path, sizeof path) == nullptr) return "/";
    return path;
}

}  // namespace

void HeadlessScriptRanOut() {
    // Outside a run no handler would catch ScriptEnded, so the caller gets an error that explains
    // itself instead.
    if (runDepth == 0)
        throw std::logic_error(
            "the program waits for a key but the key script is empty "
            "(call it inside HeadlessRun)");
    throw ScriptEnded{};
}

bool HeadlessRunActive() {
    return runDepth > 0;
}

void HeadlessEndRun(int status) {
    throw ProgramEnded{status};
}

const std::string& HeadlessDateOverride() {
    return dateOverride;
}
const std::string& HeadlessTimeOverride() {
    return timeOverride;
}

void HeadlessSetClock(const std::string& date, const std::string& time) {
    dateOverride = date;
    timeOverride = time;
}

void HeadlessStart() {
    // Closing a session still open first restores its directory, so the one recorded next is not a
    // folder about to be deleted.
    if (!folder.empty()) HeadlessStop();
    previousDirectory = CurrentWorkingDirectory();
    const char* tmp = getenv("TMPDIR");
    // An 8.3 name, so that its DOS name is its own (upper-cased) and never an
    // alias that could change while other test folders come and go.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/KHXXXXXX";
    // mkdtemp overwrites the X's in place, so it works on a copy and the error text can still show
    // the pattern.
    std::string made = pattern;
    if (mkdtemp(made.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    // Set before chdir, so that HeadlessStop can still remove the folder if chdir fails.
    folder = made;
    if (chdir(folder.c_str()) != 0)
        throw std::system_error(errno, std::generic_category(), "chdir " + folder);

    ResetConsole();
    ResetFiles();
    ResetGraphics();
    ResetPrinter(true);
    InstallErrorHandler(nullptr);
    InstallRescueHook(nullptr);
    InstallRescuePrepareHook(nullptr);
    ResetWaits();
    SetFarewellMessage("");
    ResetCommandInterpreterRuns();
    // Overrides last for one session: HeadlessSetClock has to be called after HeadlessStart to
    // have any effect.
    dateOverride.clear();
    timeOverride.clear();
}

void HeadlessStop() {
    if (folder.empty()) return;
    ResetFiles();
    if (chdir(previousDirectory.c_str()) != 0) {
        // The old directory has gone; the root is always there.
        if (chdir("/") != 0) {
        }
    }
    // With an error code remove_all reports failure without throwing; the session counts as closed
    // even if files remain.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}

std::string HeadlessFolder() {
    return folder;
}

int HeadlessRun(const std::function<void()>& body) {
    // The destructor lowers the depth on every way out, including exceptions not caught below,
    // which pass on to the caller.
    struct Depth {
        Depth() { ++runDepth; }
        ~Depth() { --runDepth; }
    } depth;
    try {
        body();
    } catch (const ScriptEnded&) {
        // Keys running out gives -1, HeadlessEndRun(3) gives 3, and a body that simply returns
        // gives 0.
        return -1;
    } catch (const ProgramEnded& end) {
        return end.Status;
    }
    return 0;
}

std::string HeadlessPrinterBytes() {
    return PrinterCapture();
}

std::string HeadlessRow(int row) {
    std::string text = ScreenRowText(row);
    // NUL cells become spaces one for one, so column positions stay the same.
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

bool HeadlessWritePng(const std::string& path) {
    return WriteGraphicsPng(path);
}
