// The keyboard: a queue of keys filled by the terminal's key decoder or by the
// headless driver's script.
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <stdexcept>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace {

std::deque<std::string> keys;
KeyDecoder decoder;
int pendingScan = -1;  // WaitChar: the scan code still to deliver
long emptyPolls = 0;
// A program polling an empty script this often is waiting for a key that will
// never come: the headless run ends there.
constexpr long MaxEmptyPolls = 200000;
long long lastByteMs = 0;

long long NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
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
                lastByteMs = NowMs();
            } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
                // The terminal has gone: end as on a hang-up.
                raise(SIGHUP);
                TerminalServiceSignals();
            }
        }
    }
    if (KeyDecoderWaiting(decoder) && NowMs() - lastByteMs >= KeyQuietGapMilliseconds)
        KeyDecoderQuietGap(decoder, found);
    TakeDecoded(found);
}

std::string Pop() {
    std::string key = std::move(keys.front());
    keys.pop_front();
    return key;
}

std::string Extended(int scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}

// The key a braced name in a script stands for.
std::string NamedKey(const std::string& name) {
    struct Named {
        const char* Name;
        int Code;  // > 0 a character, < 0 an extended key's scan code
    };
    static const Named table[] = {
        {"ENTER", 13},      {"ESC", 27},        {"BS", 8},          {"TAB", 9},
        {"UP", -KeyUp},     {"DOWN", -KeyDown}, {"LEFT", -KeyLeft}, {"RIGHT", -KeyRight},
        {"HOME", -KeyHome}, {"END", -KeyEnd},   {"PGUP", -KeyPgUp}, {"PGDN", -KeyPgDn},
        {"INS", -KeyIns},   {"DEL", -KeyDel},   {"{", '{'},
    };
    for (const Named& n : table) {
        if (name == n.Name)
            return n.Code > 0 ? std::string(1, static_cast<char>(n.Code)) : Extended(-n.Code);
    }
    if (name.size() >= 2 && name[0] == 'F') {
        int f = 0;
        for (size_t i = 1; i < name.size() && f <= 10; ++i) {
            if (name[i] < '0' || name[i] > '9') {
                f = 0;
                break;
            }
            f = f * 10 + (name[i] - '0');
        }
        if (f >= 1 && f <= 10) return Extended(KeyF1 + f - 1);
    }
    if (name.size() == 6 && name.compare(0, 5, "CTRL-") == 0 && name[5] >= 'A' && name[5] <= 'Z')
        return std::string(1, static_cast<char>(name[5] - 'A' + 1));
    throw std::invalid_argument("unknown key name in script: {" + name + "}");
}

}  // namespace

void ResetKeyboard() {
    keys.clear();
    decoder = KeyDecoder{};
    pendingScan = -1;
    emptyPolls = 0;
}

std::string PollKey() {
    RefreshPreparedRescue(false);
    if (pendingScan >= 0) {
        std::string key(1, static_cast<char>(pendingScan));
        pendingScan = -1;
        return key;
    }
    if (TerminalActive()) {
        TerminalServiceSignals();
        TerminalPresent();
        if (keys.empty()) ReadTerminal(0);
    }
    if (!keys.empty()) {
        emptyPolls = 0;
        return Pop();
    }
    if (!TerminalActive() && ++emptyPolls > MaxEmptyPolls) HeadlessScriptRanOut();
    return "";
}

std::string WaitKey() {
    RefreshPreparedRescue(true);
    if (pendingScan >= 0) return PollKey();
    if (!TerminalActive()) {
        if (keys.empty()) HeadlessScriptRanOut();
        emptyPolls = 0;
        return Pop();
    }
    for (;;) {
        TerminalServiceSignals();
        // Shown first, also when a key is already queued: the drawing that
        // answers the key then starts a fresh 30 ms frame interval and goes out
        // as one frame, not as the half of it done before the interval ran out.
        TerminalPresent();
        if (!keys.empty()) return Pop();
        int timeout = -1;
        if (KeyDecoderWaiting(decoder)) {
            long long left = KeyQuietGapMilliseconds - (NowMs() - lastByteMs);
            timeout = left > 0 ? static_cast<int>(left) + 1 : 0;
        }
        ReadTerminal(timeout);
    }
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
    lastByteMs = NowMs();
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
        lastByteMs = NowMs();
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

void HeadlessKeys(const std::string& script) {
    size_t i = 0;
    while (i < script.size()) {
        if (script[i] != '{') {
            keys.emplace_back(1, script[i]);
            ++i;
            continue;
        }
        // "{{}" is a brace; otherwise the name runs to the next "}".
        size_t close = script.compare(i, 3, "{{}") == 0 ? i + 2 : script.find('}', i + 1);
        if (close == std::string::npos)
            throw std::invalid_argument("unclosed key name in script: " + script.substr(i));
        keys.push_back(NamedKey(script.substr(i + 1, close - i - 1)));
        i = close + 1;
    }
}

int HeadlessKeysLeft() {
    return static_cast<int>(keys.size());
}
