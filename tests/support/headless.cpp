// The headless driver: the machine without a terminal, keys from a script.
#include "tests/support/headless.h"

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
#include "platform/lifecycle.h"
#include "platform/png_file.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "platform/testing.h"

namespace {

// Thrown through the program code to the driver; nothing else catches them.
struct ScriptEnded {};
struct ProgramEnded {
    int Status;
};

int runDepth = 0;
std::string folder;
std::string previousDirectory;

std::string Extended(int scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}

// The key a braced name in a script stands for.
std::string NamedKey(const std::string& name) {
    struct Named {
        const char* Name;
        int Code;  // > 0 a character, < 0 an extended key's scan code
    };
    static const Named table[] = {
        {"ENTER", 13},      {"ESC", 27},        {"BS", 8},          {"TAB", 9},
        {"UP", -KeyUp},     {"DOWN", -KeyDown}, {"LEFT", -KeyLeft}, {"RIGHT", -KeyRight},
        {"HOME", -KeyHome}, {"END", -KeyEnd},   {"PGUP", -KeyPgUp}, {"PGDN", -KeyPgDn},
        {"INS", -KeyIns},   {"DEL", -KeyDel},   {"{", '{'},
    };
    for (const Named& n : table) {
        if (name == n.Name)
            return n.Code > 0 ? std::string(1, static_cast<char>(n.Code)) : Extended(-n.Code);
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int f = 0;
        for (size_t i = 1; i < name.size() && f <= 10; ++i) {
            if (name[i] < '0' || name[i] > '9') {
                f = 0;
                break;
            }
            f = f * 10 + (name[i] - '0');
        }
        if (f >= 1 && f <= 10) return Extended(KeyF1 + f - 1);
    }
    if (name.size() == 6 && name.compare(0, 5, "CTRL-") == 0 && name[5] >= 'A' && name[5] <= 'Z')
        return std::string(1, static_cast<char>(name[5] - 'A' + 1));
    throw std::invalid_argument("unknown key name in script: {" + name + "}");
}

// Waiting for a key on an empty script ends the run.
[[noreturn]] void ScriptRanOut() {
    if (runDepth == 0)
        throw std::logic_error(
            "the program waits for a key but the key script is empty "
            "(call it inside HeadlessRun)");
    throw ScriptEnded{};
}

// ProgramEnd inside a run ends the run with its status; outside one the
// program ends as usual.
void EndRun(int status) {
    if (runDepth > 0) throw ProgramEnded{status};
}

void InstallDriver() {
    SetNoKeyHandler(ScriptRanOut);
    SetProgramEndHandler(EndRun);
}

// A test that links the driver runs under it from the start.
const bool driverInstalled = (InstallDriver(), true);

}  // namespace

void HeadlessSetClock(const std::string& date, const std::string& time) {
    SetFixedClock(date, time);
}

void HeadlessStart() {
    if (!folder.empty()) HeadlessStop();
    previousDirectory = CurrentFolder("/");
    const char* tmp = getenv("TMPDIR");
    // An 8.3 name, so that its DOS name is its own (upper-cased) and never an
    // alias that could change while other test folders come and go.
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/KHXXXXXX";
    std::string made = pattern;
    if (mkdtemp(made.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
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
    SetFarewellMessage("");
    ResetCommandInterpreterRuns();
    SetFixedClock("", "");
    InstallDriver();
}

void HeadlessStop() {
    if (folder.empty()) return;
    ResetFiles();
    if (chdir(previousDirectory.c_str()) != 0) {
        // The old directory has gone; the root is always there.
        if (chdir("/") != 0) {
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    folder.clear();
}

std::string HeadlessFolder() {
    return folder;
}

int HeadlessRun(const std::function<void()>& body) {
    InstallDriver();
    struct Depth {
        Depth() { ++runDepth; }
        ~Depth() { --runDepth; }
    } depth;
    try {
        body();
    } catch (const ScriptEnded&) {
        return -1;
    } catch (const ProgramEnded& end) {
        return end.Status;
    }
    return 0;
}

void HeadlessKeys(const std::string& script) {
    size_t i = 0;
    while (i < script.size()) {
        if (script[i] != '{') {
            QueueKey(std::string(1, script[i]));
            ++i;
            continue;
        }
        // "{{}" is a brace; otherwise the name runs to the next "}".
        size_t close = script.compare(i, 3, "{{}") == 0 ? i + 2 : script.find('}', i + 1);
        if (close == std::string::npos)
            throw std::invalid_argument("unclosed key name in script: " + script.substr(i));
        QueueKey(NamedKey(script.substr(i + 1, close - i - 1)));
        i = close + 1;
    }
}

int HeadlessKeysLeft() {
    return QueuedKeys();
}

const std::vector<HeardSound>& HeadlessSounds() {
    return SoundsHeard();
}
int HeadlessBeepCount() {
    return BeepsHeard();
}
void HeadlessClearSounds() {
    ForgetSounds();
}
int HeadlessBellCount() {
    return BellsRung();
}
long long HeadlessWaitedMilliseconds() {
    return WaitedMilliseconds();
}

int HeadlessCommandInterpreterRuns() {
    return CommandInterpreterRuns();
}

std::string HeadlessPrinterBytes() {
    return PrinterCapture();
}

std::string HeadlessRow(int row) {
    std::string text = ScreenRowText(row);
    for (char& c : text) {
        if (c == '\0') c = ' ';
    }
    return text;
}

std::string HeadlessGraphicsText(int row, int column, int length) {
    std::string text;
    for (int i = 0; i < length; ++i) {
        const uint8_t c = GraphicsTextChar(row, column + i);
        text += c == 0 ? ' ' : static_cast<char>(c);
    }
    return text;
}

bool HeadlessWritePng(const std::string& path) {
    return WriteGraphicsPng(path);
}
