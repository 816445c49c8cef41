// The start on the terminal and the command interpreter.
#include "platform/lifecycle.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/child_process.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "platform/terminal_internal.h"
#include "platform/testing.h"

namespace {

int interpreterRuns = 0;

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

}  // namespace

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
    if (TerminalActive()) return true;
    if (!TerminalStart()) return false;
    // Keys typed ahead are taken before the graphics probe asks; the bytes it
    // reads while it waits (its answer, keys typed meanwhile) go to the
    // decoder, which drops the answer.
    KeyboardTakeTypedAhead();
    KeyboardFeed(TerminalProbeGraphics());
    TerminalPresent();
    return true;
}
