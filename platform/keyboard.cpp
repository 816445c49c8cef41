// The keyboard: a queue of keys filled by the terminal's key decoder or, without
// a terminal, by whoever runs the machine (the tests' driver); and the pauses,
// which end or are skipped for the keys that wait.
#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>

#include "platform/console.h"
#include "platform/ending.h"
#include "platform/key_decoder.h"
#include "platform/rescue.h"
#include "platform/services.h"
#include "platform/terminal_internal.h"
#include "platform/testing.h"

namespace {

std::deque<std::string> keys;
KeyDecoder decoder;
int pendingScan = -1;  // WaitChar: the scan code still to deliver
long emptyPolls = 0;
// A program polling an empty queue this often without a terminal is waiting for
// a key that will never come: the run ends there.
constexpr long MaxEmptyPolls = 200000;
long long lastByteMs = 0;
NoKeyHandler noKeyHandler = nullptr;

// Without a terminal no key will come to an empty queue.
[[noreturn]] void NoKeyWillCome() {
    if (noKeyHandler != nullptr) noKeyHandler();
    ProgramEnd(1);
}

void TakeDecoded(std::vector<std::string>& found) {
    for (auto& k : found) keys.push_back(std::move(k));
    found.clear();
}

// Waits at most timeoutMs (-1: without limit) for terminal input or a signal,
// and decodes what came.
void ReadTerminal(int timeoutMs) {
    pollfd fds[2] = {{TerminalInputFd(), POLLIN, 0}, {TerminalWakeFd(), POLLIN, 0}};
    int n = poll(fds, 2, timeoutMs);
    std::vector<std::string> found;
    if (n > 0) {
        if (fds[1].revents) TerminalServiceSignals();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[1024];
            ssize_t got = read(fds[0].fd, buffer, sizeof buffer);
            if (got > 0) {
                KeyDecoderFeed(decoder, buffer, static_cast<size_t>(got), found);
                lastByteMs = MillisecondClock();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal has gone: end as on a hang-up.
                raise(SIGHUP);
                TerminalServiceSignals();
            }
        }
    }
    if (KeyDecoderWaiting(decoder) && MillisecondClock() - lastByteMs >= KeyQuietGapMilliseconds)
        KeyDecoderQuietGap(decoder, found);
    TakeDecoded(found);
}

std::string Pop() {
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
}

}  // namespace

void ResetKeyboard() {
    keys.clear();
    decoder = KeyDecoder{};
    pendingScan = -1;
    emptyPolls = 0;
}

namespace {

// A key or "" at once; showFrame: the latest frame goes out first, otherwise
// only when the last one is a frame interval old.
std::string TakeKeyNow(bool showFrame) {
    RefreshPreparedRescue(false);
    if (pendingScan >= 0) {
        std::string key(1, static_cast<char>(pendingScan));
        pendingScan = -1;
        return key;
    }
    if (TerminalActive()) {
        TerminalServiceSignals();
        if (showFrame) {
            TerminalPresent();
        } else {
            TerminalMaybePresent();
        }
        if (keys.empty()) ReadTerminal(0);
    }
    if (!keys.empty()) {
        emptyPolls = 0;
        return Pop();
    }
    if (!TerminalActive() && ++emptyPolls > MaxEmptyPolls) NoKeyWillCome();
    return "";
}

}  // namespace

std::string PollKey() {
    return TakeKeyNow(true);
}

std::string CheckKey() {
    return TakeKeyNow(false);
}

std::string WaitKey() {
    RefreshPreparedRescue(true);
    if (pendingScan >= 0) return PollKey();
    if (!TerminalActive()) {
        if (keys.empty()) NoKeyWillCome();
        emptyPolls = 0;
        return Pop();
    }
    for (;;) {
        TerminalServiceSignals();
        // Shown first, also when a key is already queued: the drawing that
        // answers the key then starts a fresh frame interval and goes out
        // as one frame, not as the half of it done before the interval ran out.
        TerminalPresent();
        if (!keys.empty()) return Pop();
        int timeout = -1;
        if (KeyDecoderWaiting(decoder)) {
            long long left = KeyQuietGapMilliseconds - (MillisecondClock() - lastByteMs);
            timeout = left > 0 ? static_cast<int>(left) + 1 : 0;
        }
        ReadTerminal(timeout);
    }
}

bool KeyboardKeyQueued() {
    return pendingScan >= 0 || !keys.empty();
}

bool KeyboardKeyWaiting() {
    if (pendingScan >= 0 || !keys.empty()) return true;
    if (!TerminalActive()) return false;
    pollfd p{TerminalInputFd(), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void KeyboardFeed(const std::string& bytes) {
    std::vector<std::string> found;
    KeyDecoderFeed(decoder, bytes.data(), bytes.size(), found);
    lastByteMs = MillisecondClock();
    TakeDecoded(found);
}

void KeyboardTakeTypedAhead() {
    if (!TerminalActive()) return;
    std::vector<std::string> found;
    for (;;) {
        pollfd p{TerminalInputFd(), POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        char buffer[1024];
        ssize_t got = read(p.fd, buffer, sizeof buffer);
        if (got <= 0) break;
        KeyDecoderFeed(decoder, buffer, static_cast<size_t>(got), found);
        lastByteMs = MillisecondClock();
    }
    TakeDecoded(found);
}

int WaitChar() {
    if (pendingScan >= 0) {
        int scan = pendingScan;
        pendingScan = -1;
        return scan;
    }
    std::string key = WaitKey();
    if (key.size() == 2 && key[0] == '\0') {
        pendingScan = static_cast<unsigned char>(key[1]);
        return 0;
    }
    return static_cast<unsigned char>(key[0]);
}

void QueueKey(const std::string& key) {
    keys.push_back(key);
}

int QueuedKeys() {
    return static_cast<int>(keys.size());
}

void SetNoKeyHandler(NoKeyHandler handler) {
    noKeyHandler = handler;
}

namespace {
long long waitedWithoutTerminalMs = 0;
}  // namespace

void PauseMilliseconds(int ms) {
    if (TerminalActive()) {
        TerminalPause(ms);
    } else if (ms > 0) {
        waitedWithoutTerminalMs += ms;
    }
}

void HoldMilliseconds(int ms) {
    if (TerminalActive()) {
        TerminalPause(ms, true, KeyboardKeyQueued());
    } else if (ms > 0 && !KeyboardKeyWaiting()) {
        waitedWithoutTerminalMs += ms;
    }
}

void CountWait(int ms) {
    if (ms > 0) waitedWithoutTerminalMs += ms;
}

long long WaitedMilliseconds() {
    return waitedWithoutTerminalMs;
}

void ResetWaits() {
    waitedWithoutTerminalMs = 0;
}
