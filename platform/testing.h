// The platform's seams for the tests and the benchmarks: the machine run
// without a terminal (keys queued, sounds and waits recorded, the end caught),
// a fixed clock, a captured printer, and faults injected into the file and
// printer writers. Only tests/, tests/support/ and bench/ include this header
// (and the platform files that define what it declares); the program itself
// never does (tests/layers_test.cpp checks it).
#pragma once

#include <string>
#include <vector>

// ---- The machine reset (the headless driver, between runs) ----

// The text screen, the frames, the keyboard, the sounds and the waits back to
// their start (each of its parts below).
void ResetConsole();
void ResetTextScreen();
void ResetKeyboard();
void ResetWaits();
// Back to text mode with an empty framebuffer.
void ResetGraphics();
// Closes every channel and forgets aliases. Output channels still open are
// abandoned: their old files stay as they were. Ends every injected fault.
void ResetFiles();

// ---- Keyboard ----

// Without a terminal (a test driver runs the machine): keys are put into the
// queue as the terminal's decoder puts them, and the handler says what waiting
// for a key on an empty queue does. It must not return; without one the
// program ends with status 1.
void QueueKey(const std::string& key);
int QueuedKeys();
using NoKeyHandler = void (*)();
void SetNoKeyHandler(NoKeyHandler handler);

// ---- Sound and waits ----

// Without a terminal every beep and tone is recorded in order.
struct HeardSound {
    bool IsBeep;
    int Hertz;
    int Ticks;
};
const std::vector<HeardSound>& SoundsHeard();
int BeepsHeard();
// How often the terminal's bell rang (or would have rung): every beep and every
// tone, except that sounds asked for while keys wait (a paste) ring once for
// the lot.
int BellsRung();
void ForgetSounds();
// How long the program would have waited on a terminal (pauses, holds of
// messages, the pacing of beeps and tones) since the waits were last reset, in ms.
long long WaitedMilliseconds();

// ---- Clock ----

// Fixed texts for DateText and TimeText ("" gives the clock again).
void SetFixedClock(const std::string& date, const std::string& time);

// ---- Program end and the command interpreter ----

// Called by ProgramEnd once the files are closed, before the terminal is
// restored; a test driver ends its run there (by throwing). When it returns,
// the program ends as usual.
using ProgramEndHandler = void (*)(int status);
void SetProgramEndHandler(ProgramEndHandler handler);
// Without a terminal the command interpreter is not run, only counted.
int CommandInterpreterRuns();
void ResetCommandInterpreterRuns();

// ---- Files ----

// How many folder listings the name operations have made since the start (a
// measure: work that must not depend on what folders hold).
long DosFolderReads();

// The nth call (1 = the next) of a step of the file writers fails with
// errnoValue; nth 0 ends it. ResetFiles ends every fault. Open is the creation
// of the new (temporary) file.
enum class FileStep { Write, Fsync, Close, Rename, Open };
void FileInjectFault(FileStep step, int nth, int errnoValue);
// After afterBytes more bytes have been written to output files, every write
// fails with errnoValue (as on a disk that has filled up); 0 ends it.
void FileSimulateWriteFailure(int errnoValue, long afterBytes);
// Called with each name just before a publication (platform/files.h
// PublishNewFile) tries it, so that a test can take the name in between;
// nullptr ends it.
void FileSetPublishHook(void (*hook)(const char* name));

// ---- Printer ----

// Capture the printer's bytes in memory instead of sending them anywhere
// (true), or go back to the real destination (false).
void ResetPrinter(bool capture);
std::string PrinterCapture();
// Make the printer fail like a printer that is switched off (error 24).
void PrinterSimulateOffline(bool offline);
// The next write (errnoValue 0: a write that takes no bytes) or close of a
// file destination fails with errnoValue.
enum class PrinterStep { Write, Close };
void PrinterInjectFault(PrinterStep step, int errnoValue);
