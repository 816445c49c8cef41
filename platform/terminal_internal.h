// The presenter on the real terminal (terminal.cpp), as the platform's own
// files (keyboard, sound, child processes and lifecycle) use it. Not for
// program code: the platform's public face is its other headers.
#pragma once

#include <string>

// Raw mode, alternate screen, signal handling; the restore of the terminal is
// a step of the program's end from then on. False when standard input or
// output is not a terminal.
bool TerminalStart();
// Asks the started terminal how it can show graphics and returns the other
// bytes read while waiting for the answer (keys typed meanwhile, for the key
// decoder, which drops the answer itself).
std::string TerminalProbeGraphics();
bool TerminalActive();
// Shows the latest frame (text or graphics) at once.
void TerminalPresent();
// Shows the latest frame when the last one started 1/30 s ago or more, so at
// most 30 frames go out a second (cheap to call often).
void TerminalMaybePresent();
// The terminal bell, sent after the latest frame.
void TerminalBell();
// Sleeps, showing the frame first; end signals are served meanwhile as at a
// key wait. untilKey: the pause ends at once when a key is waiting, that is
// when keyQueued (a key is in the queue already) or bytes wait on the terminal.
void TerminalPause(int milliseconds, bool untilKey = false, bool keyQueued = false);
// Gives the terminal to another program (normal screen, cooked mode) and takes
// it back (raw mode, alternate screen, everything repainted).
void TerminalSuspend();
void TerminalResume();
// Normal screen, cooked mode, cursor shown. Safe to call more than once.
void TerminalRestore();

// For the keyboard: the terminal's input, and a descriptor that becomes
// readable when a signal needs attention.
int TerminalInputFd();
int TerminalWakeFd();
// Acts on the signals that arrived (resize, resume, end from outside). A safe
// point: the program is between two operations.
void TerminalServiceSignals();
// The end signal that has arrived and not yet been served (0: none).
int TerminalEndSignalPending();
