// The headless driver of the tests: runs program code against the in-memory
// machine with scripted keys, and reads back cells, pixels, sounds and printer
// bytes. It feeds the machine the way the terminal does (keys into the key
// queue) and uses the platform's public headers and its test seams
// (platform/testing.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/testing.h"

// Resets the whole machine (screen, keys, sounds, printer, files, graphics,
// error handler) and makes a fresh temporary folder the current directory.
void HeadlessStart();
// Removes the temporary folder and goes back to the directory before Start.
void HeadlessStop();
std::string HeadlessFolder();

// Adds keys to the script. Plain characters stand for themselves; names in
// braces are keys: {ENTER} {ESC} {BS} {TAB} {UP} {DOWN} {LEFT} {RIGHT}
// {HOME} {END} {PGUP} {PGDN} {INS} {DEL} {F1}..{F10} {CTRL-C} {{} (a brace).
void HeadlessKeys(const std::string& script);
// How many scripted keys are still unread.
int HeadlessKeysLeft();

// Runs body. When the script runs out while the program waits for a key, or
// the program ends (ProgramEnd), the run stops cleanly. Returns the exit
// status given to ProgramEnd, or -1 when the script ran out, or 0 when body
// returned.
int HeadlessRun(const std::function<void()>& body);

// What was heard: each beep and tone in order (HeardSound: platform/testing.h).
const std::vector<HeardSound>& HeadlessSounds();
int HeadlessBeepCount();
// How often the terminal's bell would have rung: every beep and every tone,
// except that sounds asked for while keys wait (a paste) ring once for the lot.
int HeadlessBellCount();
void HeadlessClearSounds();

// How long the program would have waited on a terminal (pauses, holds of
// messages, the pacing of beeps and tones) since HeadlessStart, in ms.
long long HeadlessWaitedMilliseconds();

// The printer's bytes so far.
std::string HeadlessPrinterBytes();
// A row of the text screen as it is shown (code 0 as a blank), trimmed of
// nothing: exactly 80 characters.
std::string HeadlessRow(int row);
// The text placed on the graphics screen in a row from a column on, length
// characters (a cell without text, or beyond the row, reads as a blank).
std::string HeadlessGraphicsText(int row, int column, int length);
// Fixed texts for DateText and TimeText during a test ("" gives the clock again;
// HeadlessStart clears them).
void HeadlessSetClock(const std::string& date, const std::string& time);
// How often the program asked for the command interpreter (the driver only
// counts the calls).
int HeadlessCommandInterpreterRuns();
// PNG of the graphics screen (false without libpng or in text mode).
bool HeadlessWritePng(const std::string& path);
