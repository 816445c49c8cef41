// The start on the terminal, the command interpreter, the rescue and the end.
#include "platform/lifecycle.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "platform/terminal_internal.h"
#include "platform/testing.h"

namespace {

RescueHook rescueHook = nullptr;
RescuePrepareHook prepareHook = nullptr;
long long lastPrepareMs = -1000000;
constexpr long long PreparePollIntervalMs = 100;

// The prepared rescue, twice: the one not in use is filled and then made the
// current one, so that a signal always finds a complete copy.
constexpr int RescuePaths = 3;
constexpr size_t RescuePathBytes = 4096;
constexpr size_t RescueBytes = 64 * 1024;
struct PreparedRescue {
    int PathCount = 0;
    char Target[RescuePaths][RescuePathBytes];
    char Temporary[RescuePaths][RescuePathBytes];
    char Folder[RescuePaths][RescuePathBytes];
    size_t Size = 0;
    char Bytes[RescueBytes];
};
PreparedRescue prepared[2];
volatile sig_atomic_t preparedSlot = -1;
std::vector<std::string> preparedPaths;
std::string preparedBytes;

bool CopyText(char* to, size_t capacity, const std::string& text) {
    if (text.size() + 1 > capacity) return false;
    std::memcpy(to, text.c_str(), text.size() + 1);
    return true;
}
bool rescueRan = false;
std::string rescueText;
std::string farewell;
bool ending = false;
int interpreterRuns = 0;
ProgramEndHandler programEndHandler = nullptr;

// The error number of a failure to start the command interpreter.
int ShellErrorNumber(int error) {
    if (error == ENOENT || error == ENOTDIR) return ErrFileNotFound;
    if (error == EACCES || error == EPERM) return ErrPermissionDenied;
    return ErrDeviceUnavailable;
}

// Runs the shell on the terminal as it is and waits for it. Returns 0, or the
// errno of a shell that could not be started.
int RunShell() {
    const char* shell = std::getenv("SHELL");
    if (shell == nullptr || *shell == '\0') shell = "/bin/sh";

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return errno;

    // Keys such as Ctrl-C belong to the shell now, not to this program.
    struct sigaction ignore {
    }, oldInt{}, oldQuit{}, oldTstp{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    sigaction(SIGTSTP, &ignore, &oldTstp);

    pid_t child = fork();
    if (child == 0) {
        const int defaults[] = {SIGINT,  SIGQUIT, SIGTSTP,  SIGTTIN, SIGTTOU, SIGPIPE,
                                SIGTERM, SIGHUP,  SIGWINCH, SIGCONT, SIGALRM, SIGXFSZ};
        for (int sig : defaults) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        close(report[0]);
        execl(shell, shell, static_cast<char*>(nullptr));
        int error = errno;
        ssize_t ignored = write(report[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    int result = 0;
    if (child < 0) {
        result = errno;
    } else {
        close(report[1]);
        report[1] = -1;
        int error = 0;
        ssize_t got;
        do {
            got = read(report[0], &error, sizeof error);
        } while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) result = error;
        int status = 0;
        WaitForChild(child, true, status);
    }
    close(report[0]);
    if (report[1] >= 0) close(report[1]);

    // A shell with job control may leave another process group in front.
    if (isatty(STDIN_FILENO) && tcgetpgrp(STDIN_FILENO) != getpgrp()) {
        struct sigaction oldTtou {};
        sigaction(SIGTTOU, &ignore, &oldTtou);
        tcsetpgrp(STDIN_FILENO, getpgrp());
        sigaction(SIGTTOU, &oldTtou, nullptr);
    }
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    sigaction(SIGTSTP, &oldTstp, nullptr);
    return result;
}

void WriteStderrLine(const std::string& text) {
    if (text.empty()) return;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

}  // namespace

int WaitForChild(pid_t child, bool hangUpOnEnd, int& status) {
    bool served = false;
    for (;;) {
        const pid_t done = waitpid(child, &status, TerminalActive() ? WNOHANG : 0);
        if (done == child) return 0;
        if (done < 0 && errno != EINTR) return errno;
        if (!TerminalActive()) continue;
        if (!served && TerminalEndSignalPending() != 0) {
            served = true;
            RunRescue();
            if (hangUpOnEnd) {
                kill(child, SIGHUP);
                kill(child, SIGCONT);
            }
        }
        pollfd wake{TerminalWakeFd(), POLLIN, 0};
        poll(&wake, 1, 100);
        TerminalServiceSignals();
    }
}

int RunCommandInterpreter() {
    if (!TerminalActive()) {
        // Runs without a terminal (the tests) only count the call.
        ++interpreterRuns;
        return 0;
    }
    for (;;) {
        TerminalPresent();
        TerminalSuspend();
        int error = RunShell();
        TerminalResume();
        TerminalServiceSignals();
        if (error == 0) return 0;
        int number = ShellErrorNumber(error);
        if (!DeliverError(number)) return number;
    }
}

int CommandInterpreterRuns() {
    return interpreterRuns;
}
void ResetCommandInterpreterRuns() {
    interpreterRuns = 0;
}

bool StartTerminal() {
    return TerminalStart();
}

void InstallRescueHook(RescueHook hook) {
    rescueHook = hook;
    rescueRan = false;
    rescueText.clear();
}

std::string RunRescue() {
    if (!rescueRan && rescueHook != nullptr) {
        rescueRan = true;
        rescueText = rescueHook();
    }
    return rescueText;
}

void PrepareRescue(const std::vector<std::string>& paths, const std::string& bytes) {
    if (bytes == preparedBytes && paths == preparedPaths) return;
    preparedBytes = bytes;
    preparedPaths = paths;
    if (bytes.empty() || bytes.size() > RescueBytes) {
        preparedSlot = -1;
        return;
    }
    const int slot = preparedSlot == 0 ? 1 : 0;
    PreparedRescue& p = prepared[slot];
    p.PathCount = 0;
    const std::string pid = std::to_string(getpid());
    for (const std::string& path : paths) {
        if (p.PathCount == RescuePaths) break;
        const size_t cut = path.rfind('/');
        if (cut == std::string::npos) continue;
        const std::string folder = path.substr(0, cut + 1);
        const int i = p.PathCount;
        if (CopyText(p.Target[i], RescuePathBytes, path) &&
            CopyText(p.Folder[i], RescuePathBytes, folder) &&
            CopyText(p.Temporary[i], RescuePathBytes, folder + ".korvane-rescue-" + pid)) {
            ++p.PathCount;
        }
    }
    std::memcpy(p.Bytes, bytes.data(), bytes.size());
    p.Size = bytes.size();
    preparedSlot = slot;
}

void InstallRescuePrepareHook(RescuePrepareHook hook) {
    prepareHook = hook;
    lastPrepareMs = -1000000;
    preparedSlot = -1;
    preparedPaths.clear();
    preparedBytes.clear();
}

void RefreshPreparedRescue(bool always) {
    if (prepareHook == nullptr) return;
    const long long now = MillisecondClock();
    if (!always && now - lastPrepareMs < PreparePollIntervalMs) return;
    lastPrepareMs = now;
    prepareHook();
}

const char* WritePreparedRescue() {
    static char published[RescuePathBytes + 16];
    const int slot = preparedSlot;
    if (slot < 0) return nullptr;
    const PreparedRescue& p = prepared[slot];
    for (int i = 0; i < p.PathCount; ++i) {
        if (PublishNewFileNow(p.Target[i], p.Temporary[i], p.Folder[i], p.Bytes, p.Size, published,
                              sizeof published) == 0)
            return published;
    }
    return nullptr;
}

void SetFarewellMessage(const std::string& text) {
    farewell = text;
}

void SetProgramEndHandler(ProgramEndHandler handler) {
    programEndHandler = handler;
}

void ProgramEnd(int status) {
    if (!ending) {
        // Closing can fail and deliver an error whose handler ends the program
        // again: the second time round nothing is closed.
        ending = true;
        struct Ended {
            ~Ended() { ending = false; }
        } ended;
        FileCloseAll();
        PrinterClose();
    }
    if (programEndHandler != nullptr) programEndHandler(status);
    TerminalRestore();
    WriteStderrLine(farewell);
    std::exit(status);
}

void EndFromSignal(int signalNumber) {
    AbandonFailedOperations();
    // Output half written is abandoned; the old files stay as they were.
    for (int channel = 1; channel <= 2; ++channel) {
        if (FileIsOpen(channel)) FileDiscard(channel);
    }
    const std::string saved = RunRescue();
    PrinterClose();
    TerminalRestore();
    std::string why = std::string("KORVANE ended by signal ") + std::to_string(signalNumber) +
                      " (" + strsignal(signalNumber) + ")";
    if (!saved.empty()) why += "; the design in memory was saved in " + saved;
    WriteStderrLine(why);
    WriteStderrLine(farewell);
    std::fflush(nullptr);
    _exit(128 + signalNumber);
}
