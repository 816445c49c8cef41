// The speaker. On a terminal every beep rings the bell once and a run of tones
// rings it once; the lengths only pace the program a little, so that nothing
// feels sluggish. Off the terminal every sound is recorded (for the tests).
#include <time.h>

#include <vector>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "platform/terminal_internal.h"
#include "platform/testing.h"

namespace {

std::vector<HeardSound> heard;
int beeps = 0;
// Tones closer together than this belong to one run (one bell).
constexpr long long ToneRunGapMs = 250;
long long lastToneEndMs = -1000000;

// A flood: sounds asked for while keys are waiting. Its first bell rings,
// the rest of it stay silent; the first sound with no key waiting ends it.
bool floodBellRung = false;
int bells = 0;

// Sounds are paced only while no key is waiting: keys that arrive faster than
// their sounds (a paste of refused keys) are not slowed down by them.
void Pace(int ms) {
    if (KeyboardKeyWaiting()) return;
    if (TerminalActive()) {
        TerminalPause(ms);
    } else {
        CountWait(ms);
    }
}

// The bell, except that refused keys arriving faster than their sounds (a
// flood, a paste) ring it once for the lot.
void Bell() {
    if (KeyboardKeyWaiting()) {
        if (floodBellRung) return;
        floodBellRung = true;
    } else {
        floodBellRung = false;
    }
    ++bells;
    if (TerminalActive()) TerminalBell();
}

void ResetSounds() {
    heard.clear();
    beeps = 0;
    lastToneEndMs = -1000000;
    floodBellRung = false;
    bells = 0;
}

}  // namespace

void Beep() {
    if (!TerminalActive()) {
        heard.push_back({true, 0, 0});
        ++beeps;
    }
    Bell();
    Pace(10);
}

void TwoBeeps() {
    Beep();
    Beep();
}

void Tone(int hertz, int ticks) {
    // A tick is 55 ms on the PC; here 2 ms of it, at most 10 ms a tone.
    int ms = ticks <= 0 ? 0 : ticks * 2 > 10 ? 10 : ticks * 2;
    if (!TerminalActive()) {
        heard.push_back({false, hertz, ticks});
        Bell();
        if (ms > 0) Pace(ms);
        return;
    }
    long long now = MillisecondClock();
    if (now - lastToneEndMs > ToneRunGapMs) Bell();
    if (ms > 0) Pace(ms);
    lastToneEndMs = MillisecondClock();
}

const std::vector<HeardSound>& SoundsHeard() {
    return heard;
}
int BeepsHeard() {
    return beeps;
}
int BellsRung() {
    return bells;
}
void ForgetSounds() {
    ResetSounds();
}
