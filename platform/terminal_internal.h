// What the platform's own files (console, keyboard, sound, errors, lifecycle and
// the terminal presenter) share among themselves. Not for program code: the
// platform's public face is its other headers.
#pragma once

#include <string>

#include "platform/terminal.h"

// The console model as it stands now (console.cpp, for the presenter).
void CaptureTextFrame(TextFrame& frame);

// ---- The presenter on the real terminal (terminal.cpp) ----

// Raw mode, alternate screen, signal handling. False when standard input or
// output is not a terminal.
bool TerminalStart();
bool TerminalActive();
// Shows the latest frame (text or graphics) at once.
void TerminalPresent();
// Shows the latest frame when the last one started 1/30 s ago or more, so at
// most 30 frames go out a second (cheap to call often).
void TerminalMaybePresent();
// The terminal bell, sent after the latest frame.
void TerminalBell();
// Sleeps, showing the frame first; end signals are served meanwhile as at a
// key wait. untilKey: the pause ends at once when a key is waiting.
void TerminalPause(int milliseconds, bool untilKey = false);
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

// ---- Shared internals of the platform files ----

// keyboard.cpp
void ResetKeyboard();
// Reads the bytes already waiting on the terminal (keys typed before the start)
// into the key queue, without waiting.
void KeyboardTakeTypedAhead();
// True when a key is queued or bytes wait on the terminal.
bool KeyboardKeyWaiting();
// Decodes bytes read elsewhere from the terminal (the graphics probe) into
// the key queue; replies of the terminal in them are dropped by the decoder.
void KeyboardFeed(const std::string& bytes);
// errors.cpp: from now on every failure is abandoned without asking the
// handler (the program is ending from outside and nobody can answer).
void AbandonFailedOperations();
// lifecycle.cpp: the end after SIGTERM, SIGHUP or SIGINT, at a safe point: output
// files abandoned, the rescue hook run (SIGTERM, SIGHUP), the terminal restored,
// a line on standard error, exit status 128 + the signal.
[[noreturn]] void EndFromSignal(int signalNumber);
// lifecycle.cpp: runs the rescue prepare hook (always, or when the last run is
// 100 ms old).
void RefreshPreparedRescue(bool always);
// sound.cpp
void ResetSounds();
// console.cpp: the waits counted while no terminal is attached back to 0, and
// one more counted (the test driver reads them as WaitedMilliseconds).
void ResetWaits();
void CountWait(int ms);
