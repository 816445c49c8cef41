// The wait for a child process.
#include "platform/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

#include "platform/ending.h"
#include "platform/terminal_internal.h"

int WaitForChild(pid_t child, bool hangUpOnEnd, int& status) {
    bool served = false;
    for (;;) {
        // With the terminal active the wait must not block, or end signals would go unserved until
        // the child exits.
        const pid_t done = waitpid(child, &status, TerminalActive() ? WNOHANG : 0);
        if (done == child) return 0;
        if (done < 0 && errno != EINTR) return errno;
        if (!TerminalActive()) continue;
        if (!served && TerminalEndSignalPending() != 0) {
            served = true;
            RunRescue();
            if (hangUpOnEnd) {
                kill(child, SIGHUP);
                // A stopped child acts on the hangup only once it is continued.
                kill(child, SIGCONT);
            }
        }
        pollfd wake{TerminalWakeFd(), POLLIN, 0};
        // The timeout bounds the delay in noticing the child's exit to about 100 ms.
        poll(&wake, 1, 100);
        TerminalServiceSignals();
    }
}
