// The program's children (the shell, a printer command): the wait for one
// while the program's end signals are served.
#pragma once

#include <sys/types.h>

// Waits for a child process and returns 0 with its status, or an errno. An end
// signal (TERM, HUP, ...) that arrives meanwhile is served at once: the design
// is rescued (RunRescue) and, with hangUpOnEnd, the child is hung up; the end
// itself follows at the next safe point (or the fallback a few seconds on,
// while the child still runs).
int WaitForChild(pid_t child, bool hangUpOnEnd, int& status);
