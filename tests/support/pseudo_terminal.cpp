/*
 * Runs a function in a forked child whose terminal is a pseudo terminal, and collects what it
 * shows. StartOnPty sets up the terminal, a report pipe and the child, then a reader thread
 * appends the child's output to Shown under Lock. WaitShown polls that text, and FinishOnPty
 * gathers the report, ends the child and joins the thread. After a successful StartOnPty,
 * FinishOnPty has to be called once, since it alone reaps the child and closes the descriptors
 * kept in run.
 */
#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/terminal_internal.h"

bool OpenPseudoTerminal(int& master, int& slave) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        close(master);
        master = -1;
        return false;
    }
    winsize size{};
    // Set before the slave is opened, so the child finds 25 rows of 80 columns from its first
    // look.
    size.ws_row = 25;
    size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) {
        close(master);
        master = -1;
        return false;
    }
    return true;
}

// Resumes after a partial write; on an error the rest is dropped without a report.
void WriteAllTo(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string PtyChild::ShownSoFar() {
    std::lock_guard<std::mutex> hold(Lock);
    return Shown;
}

bool StartOnPty(PtyChild& run, const std::string& typedAhead, const char* graphics,
                void (*body)(int report)) {
    int slave = -1;
    if (!OpenPseudoTerminal(run.Master, slave)) return false;
    WriteAllTo(run.Master, typedAhead);
    int report[2];
    if (pipe(report) != 0) {
        close(slave);
        return false;
    }
    // Output still buffered here would be copied by fork and could appear a second time from the
    // child.
    std::fflush(nullptr);
    run.Child = fork();
    if (run.Child < 0) {
        close(slave);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (run.Child == 0) {
        close(run.Master);
        close(report[0]);
        // Only a session leader can take a controlling terminal, so setsid has to come before
        // TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        if (slave > STDOUT_FILENO) close(slave);
        setenv("KORVANE_COLOURS", "16", 1);
        if (graphics)
            setenv("KORVANE_GRAPHICS", graphics, 1);
        else
            unsetenv("KORVANE_GRAPHICS");
        body(report[1]);
        TerminalRestore();
        // _exit skips the exit handlers and static destructors inherited from the test process.
        _exit(0);
    }
    // While the parent held these ends open, neither the terminal nor the pipe could report that
    // the child had closed its own.
    close(slave);
    close(report[1]);
    run.Report = report[0];
    run.Reader = std::thread([&run] {
        char buffer[65536];
        for (;;) {
            const ssize_t n = read(run.Master, buffer, sizeof buffer);
            if (n <= 0) break;  // the child has closed the terminal
            // Locked only after read returns, so ShownSoFar never waits for the child's next
            // output.
            std::lock_guard<std::mutex> hold(run.Lock);
            run.Shown.append(buffer, static_cast<size_t>(n));
        }
        run.ReaderDone = true;
    });
    return true;
}

// Searches everything shown since the start, up to 1000 times 10 ms apart, so about 10 seconds;
// text from an earlier screen matches at once.
bool WaitShown(PtyChild& run, const std::string& text) {
    for (int i = 0; i < 1000; ++i) {
        if (run.ShownSoFar().find(text) != std::string::npos) return true;
        timespec pause{0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    return false;
}

std::string FinishOnPty(PtyChild& run, std::string reportSoFar, int quietSeconds) {
    std::string text = std::move(reportSoFar);
    // Each round waits at most 10 ms, so quietSeconds = 3 gives 300 rounds; arriving data does not
    // extend the limit, and a closed pipe ends it early.
    for (int i = 0; i < quietSeconds * 100; ++i) {
        pollfd p{run.Report, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = read(run.Report, buffer, sizeof buffer);
            if (n <= 0) break;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    int status = 0;
    pid_t ended = 0;
    // waitpid gives 0 while the child still runs; after 500 rounds, about 5 seconds, it is killed
    // and the returned text says so.
    for (int i = 0; i < 500 && ended == 0; ++i) {
        ended = waitpid(run.Child, &status, WNOHANG);
        if (ended == 0) {
            timespec pause{0, 10 * 1000000L};
            nanosleep(&pause, nullptr);
        }
    }
    if (ended == 0) {
        kill(run.Child, SIGKILL);
        waitpid(run.Child, &status, 0);
        text += " (killed: still waiting)";
    }
    close(run.Report);
    // The reader drains what the child wrote before it ended; only when the
    // terminal stays open (something the child left holds it) is it cut off.
    for (int i = 0; i < 1000 && !run.ReaderDone; ++i) {
        timespec pause{0, 10 * 1000000L};
        nanosleep(&pause, nullptr);
    }
    close(run.Master);
    // The thread holds a reference to run and must end before run does.
    run.Reader.join();
    return text;
}
