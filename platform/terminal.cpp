// The terminal presenter: frames of the text or graphics screen on a real
// terminal, raw mode and the alternate screen, and the signals that must give
// the terminal back.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ending.h"
#include "platform/escape_codes.h"
#include "platform/files.h"
#include "platform/frames.h"
#include "platform/graphics.h"
#include "platform/key_decoder.h"
#include "platform/rescue.h"
#include "platform/services.h"
#include "platform/terminal_internal.h"

// ---- Rendering ----

namespace {

// Code page 437 in plain ASCII for terminals without UTF-8: lines and corners
// as - = | +, shades and blocks as . : #, letters without their accents.
const char AsciiHigh[] =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--?"
    "?!<>"                                                   // 128..175
    ".:#|++++++|+++++++++-++++++++=+++++++++++++#####"       // 176..223
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";                      // 224..255
const char AsciiLow[] = " oo****.#o#oo***><|!PS_|^v><L-^v";  // 0..31
static_assert(sizeof AsciiHigh == 129 && sizeof AsciiLow == 33);

char AsciiFor(uint8_t code) {
    if (code < 32) return AsciiLow[code];
    if (code < 127) return static_cast<char>(code);
    if (code == 127) return '^';
    return AsciiHigh[code - 128];
}

void AppendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    } else {
        out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
    }
}

}  // namespace

ColourMode ColourModeFor(const char* colorTerm, const char* term) {
    if (colorTerm != nullptr &&
        (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        return ColourMode::TrueColour;
    if (term != nullptr && std::strstr(term, "256col") != nullptr) return ColourMode::Cube256;
    return ColourMode::Ansi16;
}

std::string AttributeSgr(int attribute, ColourMode colours) {
    std::string params = attribute & 0x80 ? "0;5;" : "0;";
    params += ForegroundParams(attribute & 15, colours) + ';';
    params += BackgroundParams((attribute >> 4) & 7, colours);
    return Sgr(params);
}

std::string CellText(uint8_t code, bool utf8) {
    if (!utf8) return std::string(1, AsciiFor(code));
    std::string out;
    AppendUtf8(out, Cp437ToUnicode(code));
    return out;
}

std::string RenderTextFrame(const TextFrame* shown, const TextFrame& next, ColourMode colours,
                            bool utf8) {
    std::string out;
    const bool full = shown == nullptr;
    if (full) out += std::string(AttributesOff) + EraseScreen;
    int attribute = -1;  // the terminal's attribute, unknown at the start
    int atRow = -1, atColumn = -1;
    bool wrote = false;
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            int i = (row - 1) * ScreenColumns + (column - 1);
            if (!full && shown->Chars[i] == next.Chars[i] && shown->Attrs[i] == next.Attrs[i])
                continue;
            if (atRow != row || atColumn != column) {
                // A short run of unchanged cells in the same colours costs less
                // written again than a cursor move.
                bool bridge = atRow == row && column > atColumn && column - atColumn <= 3;
                for (int k = atColumn; bridge && k < column; ++k) {
                    int j = (row - 1) * ScreenColumns + (k - 1);
                    bridge = next.Attrs[j] == attribute && next.Chars[j] < 128;
                }
                if (bridge) {
                    for (int k = atColumn; k < column; ++k)
                        out += CellText(next.Chars[(row - 1) * ScreenColumns + (k - 1)], utf8);
                } else {
                    AppendCursorTo(out, row, column);
                }
            }
            if (next.Attrs[i] != attribute) {
                attribute = next.Attrs[i];
                out += AttributeSgr(attribute, colours);
            }
            out += CellText(next.Chars[i], utf8);
            wrote = true;
            atRow = row;
            atColumn = column < ScreenColumns ? column + 1 : -1;
        }
    }
    bool visibility = full || shown->CursorVisible != next.CursorVisible;
    bool moved =
        full || shown->CursorRow != next.CursorRow || shown->CursorColumn != next.CursorColumn;
    if (next.CursorVisible) {
        if (wrote || moved || visibility) AppendCursorTo(out, next.CursorRow, next.CursorColumn);
        if (visibility) out += CursorShow;
    } else if (visibility) {
        out += CursorHide;
    }
    return out;
}

std::string TooSmallNotice(int termColumns) {
    std::string text =
        "KORVANE needs a terminal of at least 80 x 25 characters - please enlarge it";
    if (termColumns < 1) return "";
    if (static_cast<int>(text.size()) > termColumns) text.resize(termColumns);
    return text;
}

// ---- The presenter on the real terminal ----

namespace {

constexpr int InFd = STDIN_FILENO;
constexpr int OutFd = STDOUT_FILENO;
// At most 30 frames a second: a frame may start 1/30 s after the start of
// the one before (counted in microseconds, so that the rounding of a
// millisecond cannot make it 31).
constexpr long long FrameIntervalUs = 1000000 / 30 + 1;
// An end signal not served at a safe point within this time ends the program
// at once (a computation that never polls the keyboard).
constexpr unsigned EndFallbackSeconds = 2;
constexpr unsigned EndWorkSeconds = 5;

bool active = false;
bool suspended = false;
bool atExitInstalled = false;
termios savedModes;
volatile sig_atomic_t rawNow = 0;
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t resizePending = 0;
volatile sig_atomic_t resumePending = 0;
volatile sig_atomic_t endSignal = 0;
volatile sig_atomic_t inShell = 0;
bool endingFromSignal = false;

ColourMode colours = ColourMode::Ansi16;
bool utf8 = true;
GraphicsStyle graphicsStyle = GraphicsStyle::Braille;
// What removes a picture of the graphics screen, made when the style is known
// (GiveTerminalNow runs in signal handlers and cannot build it).
std::string leaveGraphicsBytes;
int termRows = ScreenRows, termColumns = ScreenColumns;
bool tooSmall = false;
bool noticeShown = false;

TextFrame shown;
TextFrame next;
bool shownValid = false;
int shownMode = -1;
std::vector<uint8_t> shownPixels;
int shownBackground = -1;
bool bellPending = false;
long long lastPresentUs = -FrameIntervalUs;

alignas(16) char alternateStack[64 * 1024];

// Async-signal-safe.
void WriteBytes(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(OutFd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{OutFd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return;  // the terminal has gone
        }
    }
}

void WriteAll(const std::string& bytes) {
    WriteBytes(bytes.data(), bytes.size());
}

void Wake() {
    int saved = errno;
    if (wakePipe[1] >= 0) {
        char b = 1;
        ssize_t ignored = write(wakePipe[1], &b, 1);
        (void)ignored;
    }
    errno = saved;
}

// Async-signal-safe: the normal screen and the saved modes back.
void GiveTerminalNow() {
    if (!rawNow) return;
    rawNow = 0;
    if (!leaveGraphicsBytes.empty())
        WriteBytes(leaveGraphicsBytes.data(), leaveGraphicsBytes.size());
    WriteBytes(GiveTerminalBack, sizeof GiveTerminalBack - 1);
    while (tcsetattr(InFd, TCSANOW, &savedModes) != 0 && errno == EINTR) {
    }
}

void QuerySize() {
    winsize ws{};
    if (ioctl(OutFd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        termRows = ws.ws_row;
        termColumns = ws.ws_col;
    } else {
        termRows = ScreenRows;
        termColumns = ScreenColumns;
    }
    tooSmall = termRows < ScreenRows || termColumns < ScreenColumns;
    noticeShown = false;
}

// False when the terminal refused the raw modes (the screen is then left alone).
bool TakeTerminal() {
    termios raw = savedModes;
    raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON | IXOFF);
    raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~CSIZE) | CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    int result;
    while ((result = tcsetattr(InFd, TCSANOW, &raw)) != 0 && errno == EINTR) {
    }
    if (result != 0) return false;
    WriteBytes(TakeTerminalOver, sizeof TakeTerminalOver - 1);
    rawNow = 1;
    QuerySize();
    shownValid = false;
    shownMode = -1;
    return true;
}

void OnResize(int) {
    resizePending = 1;
    Wake();
}

void OnEnd(int sig) {
    if (!endSignal) endSignal = sig;
    Wake();
    if (!inShell) alarm(EndFallbackSeconds);
}

// Async-signal-safe: a line on standard error.
void SayNow(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = write(STDERR_FILENO, text, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

// Async-signal-safe: the terminal given back and the prepared rescue written,
// for the endings that cannot wait for a safe point.
void EndNow(const char* why, int sig) {
    GiveTerminalNow();
    FileRemoveTemporariesNow();
    const char* saved = WritePreparedRescue();
    SayNow(why);
    char number[12];
    int n = sizeof number - 1;
    number[n] = '\0';
    do {
        number[--n] = static_cast<char>('0' + sig % 10);
        sig /= 10;
    } while (sig > 0 && n > 0);
    SayNow(number + n);
    if (saved != nullptr) {
        SayNow("; the design in memory was saved in ");
        SayNow(saved);
    }
    SayNow("\n");
}

void OnAlarm(int) {
    if (!endSignal || inShell) return;
    EndNow("KORVANE ended without a safe point by signal ", endSignal);
    _exit(128 + endSignal);
}

void OnFatal(int sig) {
    EndNow("KORVANE stopped by signal ", sig);
    // SA_RESETHAND has put the default action back; SA_NODEFER lets it act now.
    raise(sig);
}

void InstallStop();

void OnStop(int) {
    int saved = errno;
    bool wasRaw = rawNow;
    GiveTerminalNow();
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, nullptr);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(SIGTSTP);
    // Continued: the terminal is taken back at the next safe point.
    InstallStop();
    if (wasRaw) resumePending = 1;
    Wake();
    errno = saved;
}

void OnContinue(int) {
    if (active && !inShell) resumePending = 1;
    Wake();
}

void Install(int sig, void (*handler)(int), int flags) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = flags;
    sigaction(sig, &sa, nullptr);
}

void InstallStop() {
    Install(SIGTSTP, OnStop, SA_RESTART);
}

void InstallSignals() {
    stack_t ss{};
    ss.ss_sp = alternateStack;
    ss.ss_size = sizeof alternateStack;
    sigaltstack(&ss, nullptr);

    Install(SIGWINCH, OnResize, SA_RESTART);
    // Every signal whose default action ends the process ends it here with
    // the terminal given back and the design rescued: those sent to end it
    // at the next safe point, those of a fault at once.
    for (int sig :
         {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGPWR, SIGXCPU, SIGVTALRM, SIGPROF, SIGIO})
        Install(sig, OnEnd, SA_RESTART);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) Install(sig, OnEnd, SA_RESTART);
    Install(SIGALRM, OnAlarm, SA_RESTART);
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGQUIT, SIGTRAP, SIGSYS, SIGSTKFLT})
        Install(sig, OnFatal, SA_RESETHAND | SA_NODEFER | SA_ONSTACK);
    // A file that grows past the size limit fails with EFBIG (a full disk).
    Install(SIGXFSZ, SIG_IGN, 0);
    InstallStop();
    Install(SIGCONT, OnContinue, SA_RESTART);
    Install(SIGPIPE, SIG_IGN, 0);
}

bool LocaleIsUtf8() {
    const char* old = setlocale(LC_CTYPE, nullptr);
    std::string previous = old != nullptr ? old : "C";
    bool yes = false;
    if (setlocale(LC_CTYPE, "") != nullptr) {
        const char* codeset = nl_langinfo(CODESET);
        yes = codeset != nullptr &&
              (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
    }
    setlocale(LC_CTYPE, previous.c_str());
    return yes;
}

ColourMode ChosenColourMode() {
    // KORVANE_COLOURS=16|256|truecolor overrides what the environment says.
    const char* forced = std::getenv("KORVANE_COLOURS");
    if (forced != nullptr) {
        if (std::strcmp(forced, "16") == 0) return ColourMode::Ansi16;
        if (std::strcmp(forced, "256") == 0) return ColourMode::Cube256;
        if (std::strcmp(forced, "truecolor") == 0 || std::strcmp(forced, "24bit") == 0)
            return ColourMode::TrueColour;
    }
    return ColourModeFor(std::getenv("COLORTERM"), std::getenv("TERM"));
}

void RestoreAtExit() {
    TerminalRestore();
}

// Resize and resume: what a frame needs to be right.
void ServiceScreenSignals() {
    if (resumePending) {
        resumePending = 0;
        if (!suspended) TakeTerminal();
    }
    if (resizePending) {
        resizePending = 0;
        QuerySize();
        shownValid = false;
        shownMode = -1;
    }
}

// True when bytes wait on the terminal's input.
bool InputWaiting() {
    pollfd p{InFd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

void DrainWakePipe() {
    char buffer[64];
    while (read(wakePipe[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace

bool TerminalStart() {
    if (active) return true;
    if (!isatty(InFd) || !isatty(OutFd)) return false;
    if (tcgetattr(InFd, &savedModes) != 0) return false;
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    colours = ChosenColourMode();
    utf8 = LocaleIsUtf8();
    InstallPresenter(TerminalPresent, TerminalMaybePresent);
    SetEndStep(EndStep::RestoreTerminal, TerminalRestore);
    InstallSignals();
    if (!atExitInstalled) {
        std::atexit(RestoreAtExit);
        atExitInstalled = true;
    }
    active = true;
    suspended = false;
    if (!TakeTerminal()) {
        // Without its raw modes the terminal cannot be the program's screen.
        active = false;
        return false;
    }
    return true;
}

std::string TerminalProbeGraphics() {
    std::string probed;
    graphicsStyle = DetectGraphicsStyle(InFd, OutFd, probed);
    leaveGraphicsBytes = LeaveGraphics(graphicsStyle);
    return probed;
}

bool TerminalActive() {
    return active;
}

long long MicrosecondClock() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

void TerminalPresent() {
    if (!active || suspended) return;
    const long long startUs = MicrosecondClock();
    ServiceScreenSignals();
    std::string out;
    const int mode = ScreenMode();
    if (mode != TextMode) {
        size_t count = static_cast<size_t>(GraphicsWidth()) * GraphicsHeight();
        const uint8_t* pixels = GraphicsFramebuffer();
        bool changed = shownMode != mode || shownBackground != GraphicsBackground() ||
                       shownPixels.size() != count ||
                       (count > 0 && std::memcmp(shownPixels.data(), pixels, count) != 0);
        if (shownMode != mode) out += std::string(AttributesOff) + CursorHide + EraseScreen;
        if (changed) {
            out += RenderGraphics(graphicsStyle, termRows, termColumns, utf8, colours);
            shownPixels.assign(pixels, pixels + count);
            shownBackground = GraphicsBackground();
        }
        shownValid = false;  // back in text mode everything is painted again
    } else if (tooSmall) {
        if (shownMode != mode && shownMode != -1) out += leaveGraphicsBytes;
        if (!noticeShown || shownMode != mode) {
            out += std::string(AttributesOff) + CursorHide + EraseScreen + CursorHome +
                   TooSmallNotice(termColumns);
            noticeShown = true;
        }
        shownValid = false;
    } else {
        if (shownMode != mode && shownMode != -1) out += leaveGraphicsBytes;
        CaptureTextFrame(next);
        out += RenderTextFrame(shownValid && shownMode == TextMode ? &shown : nullptr, next,
                               colours, utf8);
        shown = next;
        shownValid = true;
    }
    shownMode = mode;
    if (bellPending) {
        out += '\a';
        bellPending = false;
    }
    if (!out.empty()) WriteAll(out);
    lastPresentUs = startUs;
}

void TerminalMaybePresent() {
    if (!active || suspended) return;
    if (MicrosecondClock() - lastPresentUs >= FrameIntervalUs) TerminalPresent();
}

void TerminalBell() {
    if (!active || suspended) return;
    bellPending = true;
    TerminalPresent();
}

void TerminalPause(int milliseconds, bool untilKey, bool keyQueued) {
    TerminalPresent();
    const long long end = MillisecondClock() + (milliseconds > 0 ? milliseconds : 0);
    for (;;) {
        TerminalServiceSignals();
        if (untilKey && (keyQueued || InputWaiting())) return;
        const long long left = end - MillisecondClock();
        if (left <= 0) return;
        pollfd fds[2] = {{wakePipe[0], POLLIN, 0}, {InFd, POLLIN, 0}};
        if (poll(fds, untilKey ? 2 : 1, static_cast<int>(left)) < 0 && errno != EINTR) return;
    }
}

void TerminalSuspend() {
    if (!active || suspended) return;
    inShell = 1;
    suspended = true;
    GiveTerminalNow();
    // The normal screen gets the text rows down to the cursor, so that what the
    // program wrote before handing over (a hint how to come back) stays in view.
    if (ScreenMode() == TextMode) {
        std::string text;
        for (int row = 1; row <= CursorRow(); ++row) {
            std::string cells = ScreenRowText(row);
            size_t end = cells.find_last_not_of(std::string(" \0", 2));
            if (end != std::string::npos) {
                for (size_t k = 0; k <= end; ++k)
                    text += CellText(static_cast<uint8_t>(cells[k]), utf8);
            }
            if (row < CursorRow() || end != std::string::npos) text += "\r\n";
        }
        WriteAll(text);
    }
}

void TerminalResume() {
    if (!active || !suspended) return;
    suspended = false;
    inShell = 0;
    resumePending = 0;
    TakeTerminal();
    TerminalPresent();
}

void TerminalRestore() {
    if (!active) return;
    GiveTerminalNow();
    active = false;
    suspended = false;
}

int TerminalInputFd() {
    return InFd;
}
int TerminalWakeFd() {
    return wakePipe[0];
}

int TerminalEndSignalPending() {
    return endSignal;
}

void TerminalServiceSignals() {
    if (!active) return;
    DrainWakePipe();
    if (endSignal && !suspended && !endingFromSignal) {
        endingFromSignal = true;
        // The rescue and the closing get a few seconds; then the alarm ends it.
        alarm(EndWorkSeconds);
        EndFromSignal(endSignal);
    }
    ServiceScreenSignals();
}
