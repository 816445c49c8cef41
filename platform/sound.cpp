// The speaker. On a terminal every beep rings the bell once and a run of tones
// rings it once; the lengths only pace the program a little, so that nothing
// feels sluggish. Off the terminal every sound is recorded (for the tests).
#include <time.h>

#include <vector>

#include "platform/console.h"
#include "platform/system.h"
#include "platform/terminal_internal.h"

namespace {

std::vector<HeardSound> heard;
int beeps = 0;
// Tones closer together than this belong to one run (one bell).
constexpr long long ToneRunGapMs = 250;
long long lastToneEndMs = -1000000;

void Pace(int ms) {
    timespec t{0, static_cast<long>(ms) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

}  // namespace

void ResetSounds() {
    heard.clear();
    beeps = 0;
    lastToneEndMs = -1000000;
}

void Beep() {
    if (!TerminalActive()) {
        heard.push_back({true, 0, 0});
        ++beeps;
        return;
    }
    TerminalBell();
    Pace(10);
}

void TwoBeeps() {
    Beep();
    Beep();
}

void Tone(int hertz, int ticks) {
    if (!TerminalActive()) {
        heard.push_back({false, hertz, ticks});
        return;
    }
    long long now = MillisecondClock();
    if (now - lastToneEndMs > ToneRunGapMs) TerminalBell();
    // A tick is 55 ms on the PC; here 2 ms of it, at most 10 ms a tone.
    int ms = ticks <= 0 ? 0 : ticks * 2 > 10 ? 10 : ticks * 2;
    if (ms > 0) Pace(ms);
    lastToneEndMs = MillisecondClock();
}

const std::vector<HeardSound>& SoundsHeard() {
    return heard;
}
int BeepsHeard() {
    return beeps;
}
void ForgetSounds() {
    ResetSounds();
}
