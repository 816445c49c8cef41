#include "platform/printer.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/errors.h"

namespace {

struct Printer {
    bool Capture = false;
    bool Offline = false;
    std::string Captured;
    int Width = 80;
    int Column = 0;
    std::string DefaultFolder;
    // The open destination: a file descriptor, and the pipe when it is a command.
    int Fd = -1;
    FILE* Pipe = nullptr;
};

Printer Lpt;

void CloseDestination() {
    if (Lpt.Pipe) {
        // The command may have died; its status does not matter here.
        pclose(Lpt.Pipe);
        Lpt.Pipe = nullptr;
        Lpt.Fd = -1;
    } else if (Lpt.Fd >= 0) {
        close(Lpt.Fd);
        Lpt.Fd = -1;
    }
}

bool OpenDestination() {
    if (Lpt.Fd >= 0) return true;
    const char* env = std::getenv("KORVANE_PRINTER");
    std::string target = env && *env ? env : "";
    if (!target.empty() && target[0] == '|') {
        std::string command = target.substr(1);
        if (command.empty()) return false;
        std::fflush(nullptr);
        // What the command itself says (lp's "request id is ...", a shell's
        // "not found") must not write over the screen.
        Lpt.Pipe = popen(("exec >/dev/null 2>&1\n" + command).c_str(), "w");
        if (!Lpt.Pipe) return false;
        Lpt.Fd = fileno(Lpt.Pipe);
        return true;
    }
    if (target.empty()) {
        std::string folder = Lpt.DefaultFolder;
        if (!folder.empty() && folder.back() != '/') folder += '/';
        target = folder + "KORVANE.PRN";
    }
    // Opened without blocking, so that a pipe nobody reads or a device that
    // does not answer gives error 24 instead of hanging; written blocking.
    Lpt.Fd = open(target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                  0666);
    if (Lpt.Fd < 0) return false;
    int flags = fcntl(Lpt.Fd, F_GETFL);
    if (flags == -1 || fcntl(Lpt.Fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        CloseDestination();
        return false;
    }
    return true;
}

// Writes all bytes, with SIGPIPE held back so that a printer command that has
// gone away gives an error instead of ending the program.
bool WriteAll(const std::string& bytes) {
    sigset_t pipeSet, oldSet;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipeSet, &oldSet);
    bool ok = true;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(Lpt.Fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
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
    return ok;
}

// One printer operation: the bytes go out completely, or error 24 is raised;
// Retry sends them again from the start, Continue drops them.
void Send(const std::string& bytes, int columnAfter) {
    for (;;) {
        bool ok;
        if (Lpt.Offline) {
            ok = false;
        } else if (Lpt.Capture) {
            Lpt.Captured += bytes;
            ok = true;
        } else {
            ok = OpenDestination() && WriteAll(bytes);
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

void PrinterClose() {
    CloseDestination();
    Lpt.Column = 0;
}

void ResetPrinter(bool capture) {
    CloseDestination();
    Lpt.Capture = capture;
    Lpt.Offline = false;
    Lpt.Captured.clear();
    Lpt.Width = 80;
    Lpt.Column = 0;
}

std::string PrinterCapture() {
    return Lpt.Captured;
}

void PrinterSimulateOffline(bool offline) {
    Lpt.Offline = offline;
}
