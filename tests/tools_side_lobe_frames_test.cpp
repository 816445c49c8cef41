// The frames a side-lobe run lets out on a real terminal: the program runs in
// a child process on a pseudo-terminal that takes pictures by the kitty
// graphics protocol, and this side decodes every picture it is sent.

#include <gtest/gtest.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#ifdef KORVANE_HAVE_ZLIB
#include <zlib.h>
#endif

#include "core/design_state.h"
#include "core/options_file.h"
#include "engine/pattern.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/escape_codes.h"
#include "platform/lifecycle.h"
#include "platform/terminal.h"
#include "platform/terminal_internal.h"
#include "tests/reference_design.h"
#include "tests/support/pseudo_terminal.h"
#include "tools/optimiser.h"
#include "ui/linear_plot.h"

namespace {

constexpr int PlotColour = 14, AxisColour = 11;

constexpr int Runs = 4;

// The child: runs of the side-lobe minimiser on the design whose every trial
// scores the same (the longest element in front, the E plane's back lobe
// above the forward level), so each run walks the front element's position
// to its limit and ends by itself after thousands of trials. Each run's keys
// are typed once the run before has reported its end.
void RunMinimiser(int report) {
    if (!StartTerminal()) _exit(3);
    for (int run = 0; run < Runs; ++run) {
        ResetState();
        SetDefaultOptions();
        State.EgaGraphics = True;
        State.PlotColour = PlotColour;
        State.AxisColour = AxisColour;
        PutReferenceDesign();
        State.Design.ElementLength[1] = 0.92f;
        State.Design.ElementLength[3] = 1.04f;
        // Just ahead of the driven element: small steps.
        State.Design.ElementSpacing[3] = 0.45f;
        MinimizeSideLobes();
        WriteAllTo(report, "ended at " + std::to_string(State.Design.ElementSpacing[3]) + "\n");
    }
}

// Reads the child's report until it holds lines lines (false after 60 s
// without them).
bool WaitReport(PtyChild& run, std::string& text, int lines) {
    for (int i = 0; i < 6000; ++i) {
        int count = 0;
        for (char c : text) count += c == '\n';
        if (count >= lines) return true;
        pollfd p{run.Report, POLLIN, 0};
        if (poll(&p, 1, 10) > 0) {
            char buffer[256];
            const ssize_t n = read(run.Report, buffer, sizeof buffer);
            if (n <= 0) return false;
            text.append(buffer, static_cast<size_t>(n));
        }
    }
    return false;
}

std::string Base64Decoded(const std::string& text) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : text) {
        int d = -1;
        if (c >= 'A' && c <= 'Z') d = c - 'A';
        if (c >= 'a' && c <= 'z') d = c - 'a' + 26;
        if (c >= '0' && c <= '9') d = c - '0' + 52;
        if (c == '+') d = 62;
        if (c == '/') d = 63;
        if (d < 0) continue;
        value = (value << 6) | d;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xff);
        }
    }
    return out;
}

// One picture sent: its RGB pixels, 640 x 350.
struct Picture {
    std::vector<unsigned char> Rgb;
    bool Lit(int x, int y, unsigned char r, unsigned char g, unsigned char b) const {
        const size_t at = (static_cast<size_t>(y) * 640 + x) * 3;
        return Rgb[at] == r && Rgb[at + 1] == g && Rgb[at + 2] == b;
    }
};

const std::string PictureStart = "\x1b_Ga=T,f=24,i=1,s=640,v=350,";

// The pictures in what was shown, and where each one's sequence begins.
bool Pictures(const std::string& shown, std::vector<Picture>& pictures, std::vector<size_t>& starts,
              std::string& problem) {
    for (size_t at = shown.find(PictureStart); at != std::string::npos;
         at = shown.find(PictureStart, at + 1)) {
        starts.push_back(at);
        const bool packed = shown.substr(at, shown.find(';', at) - at).find("o=z") != std::string::npos;
        std::string data;
        size_t chunk = at;
        for (;;) {
            const size_t body = shown.find(';', chunk) + 1;
            const size_t end = shown.find("\x1b\\", body);
            if (body == 0 || end == std::string::npos) {
                problem = "a picture is cut short";
                return false;
            }
            data += shown.substr(body, end - body);
            if (shown.compare(body - 4, 4, "m=0;") == 0) break;
            chunk = shown.find("\x1b_G", end);
            if (chunk == std::string::npos) {
                problem = "a picture's last chunk is missing";
                return false;
            }
        }
        std::string bytes = Base64Decoded(data);
        Picture picture;
        picture.Rgb.resize(640 * 350 * 3);
        if (packed) {
#ifdef KORVANE_HAVE_ZLIB
            uLongf size = static_cast<uLongf>(picture.Rgb.size());
            if (uncompress(picture.Rgb.data(), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                           static_cast<uLong>(bytes.size())) != Z_OK ||
                size != picture.Rgb.size()) {
                problem = "a picture does not unpack";
                return false;
            }
#else
            problem = "packed pictures without zlib";
            return false;
#endif
        } else {
            if (bytes.size() != picture.Rgb.size()) {
                problem = "a picture has the wrong size";
                return false;
            }
            picture.Rgb.assign(bytes.begin(), bytes.end());
        }
        pictures.push_back(std::move(picture));
    }
    return true;
}

TEST(SideLobeRunFrames, EveryPictureIsAWholePlotAndEveryTextScreenHasTheCancelMessage) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", "kitty", RunMinimiser));
    std::string report;
    bool reported = true;
    for (int r = 1; r <= Runs && reported; ++r) {
        // The E plane, the position of element 3, no key during the run.
        WriteAllTo(run.Master, "E\x1b[B\x1b[B\x1b[B\r");
        reported = WaitReport(run, report, r);
    }
    report = FinishOnPty(run, report, 60);
    ASSERT_TRUE(reported) << report;
    EXPECT_EQ(report.find("ended at 100.0"), 0u) << report;
    const std::string shown = run.ShownSoFar();
    std::vector<Picture> pictures;
    std::vector<size_t> starts;
    std::string problem;
    ASSERT_TRUE(Pictures(shown, pictures, starts, problem)) << problem;
    // Each run shows its first plot at once.
    ASSERT_GE(pictures.size(), static_cast<size_t>(Runs));

    // A whole plot: the pattern reaches its last scan points, and the
    // point before the last lies where nothing else is drawn.
    float angles[ScanPoints + 1];
    const int n = ScanAngles(angles);
    const int x = LinearPlotX(angles[n - 2]);
    const Rgb plot = PcColour(PlotColour);
    int whole = 0;
    for (const Picture& picture : pictures) {
        bool reached = false;
        for (int y = 0; y < 350 && !reached; ++y) reached = picture.Lit(x, y, plot.R, plot.G, plot.B);
        whole += reached;
    }
    EXPECT_EQ(whole, static_cast<int>(pictures.size()));

    // The text screens shown between pictures (the picture taken away, the
    // text screen painted whole): each the cleared screen with the cancel
    // message, or the main display a run ends on.
    const std::string textAfterPicture = std::string(KittyDeletePicture) + "\x1b[0m\x1b[2J";
    std::vector<size_t> texts;
    for (size_t at = shown.find(textAfterPicture); at != std::string::npos;
         at = shown.find(textAfterPicture, at + 1))
        texts.push_back(at);
    ASSERT_GE(texts.size(), 2u);
    int withMessage = 0;
    for (size_t t = 0; t < texts.size(); ++t) {
        size_t end = shown.size();
        for (size_t s : starts) {
            if (s > texts[t]) {
                end = s;
                break;
            }
        }
        const std::string screen = shown.substr(texts[t], end - texts[t]);
        const bool message = screen.find("CALCULATING - HIT ESC AND WAIT TO CANCEL") != std::string::npos;
        withMessage += message;
        const bool mainDisplay = screen.find("KORVANE  version 4.1") != std::string::npos;
        EXPECT_TRUE(message || mainDisplay) << "text screen " << t << " of " << texts.size();
    }
    EXPECT_GE(withMessage, 1);
}

}  // namespace
