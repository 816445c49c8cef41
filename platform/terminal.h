// The terminal presenter: shows the machine's screen on a real terminal
// (alternate screen, raw mode, only the cells that changed), reads its key
// bytes, and gives the terminal back on every way out. The rendering of a
// frame is a pure function so that it can be checked without a terminal.
//
// Also the few internals the platform files share (not for program code).
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"
#include "platform/graphics_view.h"

// ---- Rendering (pure) ----

constexpr int ScreenCells = ScreenRows * ScreenColumns;

// A picture of the text screen as the presenter shows it.
struct TextFrame {
    uint8_t Chars[ScreenCells] = {};
    uint8_t Attrs[ScreenCells] = {};
    int CursorRow = 1;     // 1..25
    int CursorColumn = 1;  // 1..80
    bool CursorVisible = false;
};

// The console model as it stands now.
void CaptureTextFrame(TextFrame& frame);

struct Rgb {
    uint8_t R, G, B;
};
// The 16 PC colours (0 black, 1 blue, ..., 6 brown, 7 light grey, ..., 15 white).
Rgb PcColour(int colour);
// The ANSI colour number (0..15) showing a PC colour: blue and red trade places.
int AnsiColourIndex(int pcColour);
// The xterm 256-colour index (16..255: the colour cube and the grey ramp) nearest
// to a PC colour.
int Cube256Index(int pcColour);
// The colour mode for these COLORTERM and TERM values (either may be null).
ColourMode ColourModeFor(const char* colorTerm, const char* term);
// The SGR sequence that sets an attribute (background x 16 + foreground, bit 7
// blink) completely.
std::string AttributeSgr(int attribute, ColourMode colours);
// What a cell's character is shown as: UTF-8 (code 0 as a blank), or in a
// locale without UTF-8 an ASCII stand-in for line, block and other characters.
std::string CellText(uint8_t code, bool utf8);

// The bytes that turn a terminal showing `shown` into one showing `next`:
// only the cells that differ, then the cursor. shown == nullptr: the whole
// frame, from a cleared terminal. Nothing when the frames are equal.
std::string RenderTextFrame(const TextFrame* shown, const TextFrame& next, ColourMode colours,
                            bool utf8);

// The one-line notice of a terminal smaller than 80 x 25, cut to its width.
std::string TooSmallNotice(int termColumns);

// ---- The presenter on the real terminal ----

// Raw mode, alternate screen, signal handling. False when standard input or
// output is not a terminal.
bool TerminalStart();
bool TerminalActive();
// Shows the latest frame (text or graphics) at once.
void TerminalPresent();
// Shows the latest frame when the last one is 30 ms old (cheap to call often).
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
// system.cpp: the end after SIGTERM, SIGHUP or SIGINT, at a safe point: output
// files abandoned, the rescue hook run (SIGTERM, SIGHUP), the terminal restored,
// a line on standard error, exit status 128 + the signal.
[[noreturn]] void EndFromSignal(int signalNumber);
void ResetCommandInterpreterRuns();
// system.cpp: runs the rescue prepare hook (always, or when the last run is
// 100 ms old).
void RefreshPreparedRescue(bool always);
// sound.cpp
void ResetSounds();
// console.cpp: the waits counted under the headless driver back to 0.
void ResetWaits();
// console.cpp: counts a wait of the headless driver.
void HeadlessCountWait(int ms);
// headless.cpp: the driver ends the run (script used up, or ProgramEnd).
[[noreturn]] void HeadlessScriptRanOut();
bool HeadlessRunActive();
[[noreturn]] void HeadlessEndRun(int status);
// headless.cpp: fixed date and time texts for tests ("" = the clock).
const std::string& HeadlessDateOverride();
const std::string& HeadlessTimeOverride();
