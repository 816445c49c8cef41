#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/child_process.h"
#include "platform/ending.h"
#include "platform/errors.h"
#include "platform/testing.h"

extern char** environ;

namespace {

struct Printer {
    bool Capture = false;
    bool Offline = false;
    std::string Captured;
    int Width = 80;
    int Column = 0;
    std::string DefaultFolder;
    // The open file destination.
    int Fd = -1;
    // A command destination: the print job so far, given to the command whole
    // when the job ends.
    bool CommandJob = false;
    std::string Job;
    // Why the last operation failed.
    std::string Problem;
};

Printer Lpt;

// The test seam: the next write or close of a file destination fails.
struct PrinterFault {
    bool Armed = false;
    int Errno = 0;  // for a write, 0: the write returns 0 (nothing taken)
};
PrinterFault writeFault, closeFault;

ssize_t PrinterWriteCall(int fd, const char* data, size_t size) {
    if (writeFault.Armed) {
        writeFault.Armed = false;
        if (writeFault.Errno == 0) return 0;
        errno = writeFault.Errno;
        return -1;
    }
    return write(fd, data, size);
}

int PrinterCloseCall(int fd) {
    if (closeFault.Armed) {
        closeFault.Armed = false;
        close(fd);
        errno = closeFault.Errno;
        return -1;
    }
    return close(fd);
}

void CloseDestination() {
    if (Lpt.Fd >= 0) {
        close(Lpt.Fd);
        Lpt.Fd = -1;
    }
    Lpt.CommandJob = false;
    Lpt.Job.clear();
}

// KORVANE_PRINTER, or the default file when it is unset.
std::string Target() {
    const char* env = std::getenv("KORVANE_PRINTER");
    if (env && *env) return env;
    std::string folder = Lpt.DefaultFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "KORVANE.PRN";
}

bool OpenDestination() {
    if (Lpt.Fd >= 0 || Lpt.CommandJob) return true;
    const std::string target = Target();
    if (target[0] == '|') {
        if (target.size() == 1) {
            Lpt.Problem = "KORVANE_PRINTER names no command";
            return false;
        }
        Lpt.CommandJob = true;
        return true;
    }
    // Opened without blocking, so that a pipe nobody reads or a device that
    // does not answer gives error 24 instead of hanging; written blocking.
    Lpt.Fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  0666);
    if (Lpt.Fd < 0) {
        Lpt.Problem = target + ": " + std::strerror(errno);
        return false;
    }
    int flags = fcntl(Lpt.Fd, F_GETFL);
    if (flags == -1 || fcntl(Lpt.Fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        Lpt.Problem = target + ": " + std::strerror(errno);
        CloseDestination();
        return false;
    }
    return true;
}

// Writes all bytes to fd, with SIGPIPE held back so that a printer command
// that has gone away gives an error instead of ending the program. Returns
// 0, the errno of the failed write, or -1 for a write that took nothing.
int WriteAll(int fd, const std::string& bytes) {
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSet, &oldSet);
    int failure = 0;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = PrinterWriteCall(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : -1;
            break;
        }
        done += static_cast<size_t>(n);
    }
    const bool ok = failure == 0;
    // Swallow a SIGPIPE raised by this write before the old mask comes back.
    if (!ok && !sigismember(&oldSet, SIGPIPE)) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE)) {
            timespec zero{0, 0};
            sigtimedwait(&pipeSet, nullptr, &zero);
        }
    }
    sigprocmask(SIG_SETMASK, &oldSet, nullptr);
    return failure;
}

// The first line of what the command wrote to its standard error, read from
// the start of fd.
std::string FirstLine(int fd) {
    std::string text;
    char buffer[512];
    for (off_t at = 0; text.find('\n') == std::string::npos && text.size() < 4096;) {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    text = text.substr(0, text.find('\n'));
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = ' ';
    }
    return text;
}

// Runs the printer command with the job on its standard input and waits for
// it. The command's output is discarded (it would write over the screen); its
// standard error is kept to say why it failed. False, with problem, when it
// cannot be started or does not exit with status 0.
bool RunCommand(const std::string& command, const std::string& job, std::string& problem) {
    FILE* errors = std::tmpfile();
    int input[2];
    if (errors == nullptr || pipe2(input, O_CLOEXEC) != 0) {
        problem = std::string("cannot start the printer command: ") + std::strerror(errno);
        if (errors) std::fclose(errors);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fileno(errors), STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGQUIT);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::fflush(nullptr);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, &attributes,
                                    const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(input[0]);
    if (spawned != 0) {
        close(input[1]);
        std::fclose(errors);
        problem = std::string("cannot start the printer command: ") + std::strerror(spawned);
        return false;
    }
    // A command that stops reading early is judged by its exit status alone.
    WriteAll(input[1], job);
    close(input[1]);
    // An end signal that arrives while the command runs rescues the design
    // at once (the command is left to finish its job).
    int status = 0;
    if (WaitForChild(pid, false, status) != 0) status = -1;
    const std::string said = FirstLine(fileno(errors));
    std::fclose(errors);
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    if (!said.empty()) {
        problem = said;
    } else if (status != -1 && WIFEXITED(status)) {
        problem = "the printer command ended with status " + std::to_string(WEXITSTATUS(status));
    } else if (status != -1 && WIFSIGNALED(status)) {
        problem = "the printer command was ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        problem = "the printer command was lost";
    }
    return false;
}

// One printer operation: the bytes go out completely, or error 24 is raised;
// Retry sends them again from the start, Continue drops them.
void Send(const std::string& bytes, int columnAfter) {
    for (;;) {
        bool ok;
        if (Lpt.Offline) {
            Lpt.Problem = "the printer is off line";
            ok = false;
        } else if (Lpt.Capture) {
            Lpt.Captured += bytes;
            ok = true;
        } else if (!OpenDestination()) {
            ok = false;
        } else if (Lpt.CommandJob) {
            Lpt.Job += bytes;
            ok = true;
        } else {
            const int failure = WriteAll(Lpt.Fd, bytes);
            ok = failure == 0;
            if (failure > 0) Lpt.Problem = Target() + ": " + std::strerror(failure);
            if (failure < 0) Lpt.Problem = Target() + ": the printer took no bytes";
            if (!ok) CloseDestination();
        }
        if (ok) {
            Lpt.Column = columnAfter;
            return;
        }
        if (!DeliverError(ErrDeviceTimeout)) return;
    }
}

// The column after bytes, starting from column: a CR or LF starts a new line.
int ColumnAfter(int column, const std::string& bytes) {
    for (unsigned char c : bytes) {
        if (c == '\r' || c == '\n') {
            column = 0;
        } else {
            ++column;
        }
    }
    return column;
}

}  // namespace

void PrinterWriteLine(const std::string& text) {
    std::string bytes;
    bytes.reserve(text.size() + 8);
    int column = Lpt.Column;
    for (char c : text) {
        if (Lpt.Width != 255 && column >= Lpt.Width) {
            bytes += "\r\n";
            column = 0;
        }
        bytes += c;
        column = ColumnAfter(column, std::string(1, c));
    }
    bytes += "\r\n";
    Send(bytes, 0);
}

void PrinterWrite(const std::string& bytes) {
    Send(bytes, ColumnAfter(Lpt.Column, bytes));
}

void PrinterSetWidth(int width) {
    if (width < 1 || width > 255) width = 255;
    Lpt.Width = width;
}

void PrinterSetDefaultFolder(const std::string& linuxFolder) {
    Lpt.DefaultFolder = linuxFolder;
}

bool PrinterClose() {
    bool printed = true;
    if (Lpt.CommandJob && !Lpt.Job.empty()) {
        // The job goes to the command now; a command that fails is a device
        // fault, and Retry gives it the whole job again. The job is taken out
        // of the printer first: a close while the command runs (the end after
        // a signal) finds no job and cannot give it to the command again.
        const std::string command = Target().substr(1);
        const std::string job = std::move(Lpt.Job);
        CloseDestination();
        for (;;) {
            std::string problem;
            if (RunCommand(command, job, problem)) break;
            Lpt.Problem = problem;
            if (!DeliverError(ErrDeviceFault)) {
                printed = false;
                break;
            }
        }
    } else if (Lpt.Fd >= 0) {
        // A file or device that fails to close may not have the job whole;
        // what it took cannot be sent again, so the job is reported failed.
        const std::string target = Target();
        const int fd = Lpt.Fd;
        Lpt.Fd = -1;
        if (PrinterCloseCall(fd) != 0) {
            Lpt.Problem = target + ": " + std::strerror(errno);
            DeliverError(ErrDeviceFault);
            printed = false;
        }
    }
    CloseDestination();
    Lpt.Column = 0;
    return printed;
}

void PrinterDiscard() {
    CloseDestination();
    Lpt.Column = 0;
}

std::string PrinterDestination() {
    return Target();
}

std::string PrinterProblem() {
    return Lpt.Problem;
}

void ResetPrinter(bool capture) {
    CloseDestination();
    writeFault = PrinterFault{};
    closeFault = PrinterFault{};
    Lpt.Problem.clear();
    Lpt.Capture = capture;
    Lpt.Offline = false;
    Lpt.Captured.clear();
    Lpt.Width = 80;
    Lpt.Column = 0;
}

std::string PrinterCapture() {
    return Lpt.Captured;
}

void PrinterInjectFault(PrinterStep step, int errnoValue) {
    PrinterFault& fault = step == PrinterStep::Write ? writeFault : closeFault;
    fault.Armed = true;
    fault.Errno = errnoValue;
}

void PrinterSimulateOffline(bool offline) {
    Lpt.Offline = offline;
}

namespace {

// The print job goes out at either end of the program; a close while the
// command already has the job (the end from a signal during its run) finds
// none to give it again.
[[maybe_unused]] const bool closedAtTheEnd =
    (SetEndStep(EndStep::ClosePrinter, [] { PrinterClose(); }), true);

}  // namespace
