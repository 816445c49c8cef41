#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/lifecycle.h"
#include "platform/services.h"
#include "platform/terminal.h"
#include "platform/terminal_internal.h"
#include "tests/support/pseudo_terminal.h"

namespace {

// A frame of blanks in light grey on black, cursor hidden at the top left.
TextFrame BlankFrame() {
    TextFrame f;
    for (int i = 0; i < ScreenCells; ++i) {
        f.Chars[i] = ' ';
        f.Attrs[i] = 0x07;
    }
    return f;
}

int At(int row, int column) {
    return (row - 1) * ScreenColumns + (column - 1);
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

TEST(Presenter, EqualFramesCostNothing) {
    TextFrame a = BlankFrame();
    for (ColourMode mode : {ColourMode::Ansi16, ColourMode::Cube256, ColourMode::TrueColour})
        EXPECT_EQ(RenderTextFrame(&a, a, mode, true), "");
}

TEST(Presenter, OneCellChangeSendsOnlyThatCell) {
    TextFrame before = BlankFrame();
    TextFrame after = before;
    after.Chars[At(12, 40)] = 'X';
    after.Attrs[At(12, 40)] = 0x1e;  // yellow on blue
    std::string ansi = RenderTextFrame(&before, after, ColourMode::Ansi16, true);
    EXPECT_EQ(ansi, "\x1b[12;40H\x1b[0;93;44mX");
    std::string truecolour = RenderTextFrame(&before, after, ColourMode::TrueColour, true);
    EXPECT_EQ(truecolour, "\x1b[12;40H\x1b[0;38;2;255;255;85;48;2;0;0;170mX");
    std::printf("one-cell change: %zu bytes (16 colours), %zu bytes (true colour)\n", ansi.size(),
                truecolour.size());
    EXPECT_LT(truecolour.size(), 60u);
}

TEST(Presenter, VisibleCursorReturnsToItsPlaceAfterAChange) {
    TextFrame before = BlankFrame();
    before.CursorVisible = true;
    before.CursorRow = 5;
    before.CursorColumn = 7;
    TextFrame after = before;
    after.Chars[At(1, 1)] = 'A';
    EXPECT_EQ(RenderTextFrame(&before, after, ColourMode::Ansi16, true),
              "\x1b[1H\x1b[0;37;40mA\x1b[5;7H");
}

TEST(Presenter, CursorVisibilityAndMoves) {
    TextFrame before = BlankFrame();
    TextFrame after = before;
    after.CursorVisible = true;
    after.CursorRow = 25;
    after.CursorColumn = 80;
    EXPECT_EQ(RenderTextFrame(&before, after, ColourMode::Ansi16, true), "\x1b[25;80H\x1b[?25h");
    EXPECT_EQ(RenderTextFrame(&after, before, ColourMode::Ansi16, true), "\x1b[?25l");
    TextFrame hiddenMoved = before;
    hiddenMoved.CursorRow = 3;
    EXPECT_EQ(RenderTextFrame(&before, hiddenMoved, ColourMode::Ansi16, true), "");
}

TEST(Presenter, NearbyChangesInOneColourShareOneMove) {
    TextFrame before = BlankFrame();
    TextFrame after = before;
    after.Chars[At(3, 10)] = 'a';
    after.Chars[At(3, 12)] = 'b';  // one unchanged blank between them
    after.Chars[At(3, 60)] = 'c';
    EXPECT_EQ(RenderTextFrame(&before, after, ColourMode::Ansi16, true),
              "\x1b[3;10H\x1b[0;37;40ma b\x1b[3;60Hc");
}

TEST(Presenter, FullFrameClearsAndPaintsEveryCell) {
    TextFrame frame = BlankFrame();
    std::string out = RenderTextFrame(nullptr, frame, ColourMode::TrueColour, true);
    EXPECT_EQ(out.rfind("\x1b[0m\x1b[2J", 0), 0u);
    EXPECT_EQ(Count(out, " "), static_cast<size_t>(ScreenCells));
    EXPECT_EQ(Count(out, "m"), 2u);  // the reset and one colour for all the cells
    EXPECT_EQ(Count(out, "H"), static_cast<size_t>(ScreenRows));
    EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
    std::printf("full 80x25 frame of blanks: %zu bytes\n", out.size());

    // A screen of boxes and colours, as the program's main display looks.
    TextFrame busy = BlankFrame();
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int column = 1; column <= ScreenColumns; ++column) {
            busy.Chars[At(row, column)] =
                static_cast<uint8_t>(row == 1 || row == 25 ? 205 : 'A' + column % 26);
            busy.Attrs[At(row, column)] = static_cast<uint8_t>(row % 3 == 0 ? 0x1e : 0x70);
        }
    }
    std::string ansi = RenderTextFrame(nullptr, busy, ColourMode::Ansi16, true);
    std::string truecolour = RenderTextFrame(nullptr, busy, ColourMode::TrueColour, true);
    std::printf(
        "full 80x25 frame with lines and colours: %zu bytes (16 colours), %zu bytes "
        "(true colour)\n",
        ansi.size(), truecolour.size());
    EXPECT_EQ(Count(ansi, "\xe2\x95\x90"), 2u * ScreenColumns);  // the double lines as UTF-8
}

TEST(Presenter, FullFrameShowsAVisibleCursorLast) {
    TextFrame frame = BlankFrame();
    frame.CursorVisible = true;
    frame.CursorRow = 10;
    frame.CursorColumn = 20;
    std::string out = RenderTextFrame(nullptr, frame, ColourMode::Ansi16, true);
    const std::string tail = "\x1b[10;20H\x1b[?25h";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
}

TEST(Presenter, PcColoursInTheThreeModes) {
    struct Row {
        int Pc;
        int Ansi;
        int Cube;
        Rgb Exact;
    };
    const Row rows[] = {
        {0, 0, 16, {0, 0, 0}},         {1, 4, 19, {0, 0, 170}},
        {2, 2, 34, {0, 170, 0}},       {3, 6, 37, {0, 170, 170}},
        {4, 1, 124, {170, 0, 0}},      {5, 5, 127, {170, 0, 170}},
        {6, 3, 130, {170, 85, 0}},     {7, 7, 248, {170, 170, 170}},
        {8, 8, 240, {85, 85, 85}},     {9, 12, 63, {85, 85, 255}},
        {10, 10, 83, {85, 255, 85}},   {11, 14, 87, {85, 255, 255}},
        {12, 9, 203, {255, 85, 85}},   {13, 13, 207, {255, 85, 255}},
        {14, 11, 227, {255, 255, 85}}, {15, 15, 231, {255, 255, 255}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(AnsiColourIndex(r.Pc), r.Ansi) << r.Pc;
        EXPECT_EQ(Cube256Index(r.Pc), r.Cube) << r.Pc;
        Rgb c = PcColour(r.Pc);
        EXPECT_EQ(c.R, r.Exact.R) << r.Pc;
        EXPECT_EQ(c.G, r.Exact.G) << r.Pc;
        EXPECT_EQ(c.B, r.Exact.B) << r.Pc;
    }
}

TEST(Presenter, AttributeSequences) {
    // Light red on blue; then the same blinking; brown on light grey.
    EXPECT_EQ(AttributeSgr(0x1c, ColourMode::Ansi16), "\x1b[0;91;44m");
    EXPECT_EQ(AttributeSgr(0x9c, ColourMode::Ansi16), "\x1b[0;5;91;44m");
    EXPECT_EQ(AttributeSgr(0x76, ColourMode::Ansi16), "\x1b[0;33;47m");
    EXPECT_EQ(AttributeSgr(0x1c, ColourMode::Cube256), "\x1b[0;38;5;203;48;5;19m");
    EXPECT_EQ(AttributeSgr(0x76, ColourMode::TrueColour), "\x1b[0;38;2;170;85;0;48;2;170;170;170m");
    EXPECT_EQ(AttributeSgr(0x8f, ColourMode::TrueColour), "\x1b[0;5;38;2;255;255;255;48;2;0;0;0m");
}

TEST(Presenter, ColourModeFromTheEnvironment) {
    EXPECT_EQ(ColourModeFor("truecolor", "xterm"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFor("24bit", "screen"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFor(nullptr, "xterm-256color"), ColourMode::Cube256);
    EXPECT_EQ(ColourModeFor("", "tmux-256color"), ColourMode::Cube256);
    EXPECT_EQ(ColourModeFor(nullptr, "xterm"), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFor(nullptr, "linux"), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFor(nullptr, nullptr), ColourMode::Ansi16);
}

TEST(Presenter, CodePage437AsUtf8AndAsAscii) {
    struct Row {
        uint8_t Code;
        const char* Utf8;
        char Ascii;
    };
    const Row rows[] = {
        {0, " ", ' '},        {'A', "A", 'A'},      {218, "\u250c", '+'}, {196, "\u2500", '-'},
        {179, "\u2502", '|'}, {201, "\u2554", '+'}, {205, "\u2550", '='}, {186, "\u2551", '|'},
        {188, "\u255d", '+'}, {219, "\u2588", '#'}, {176, "\u2591", '.'}, {178, "\u2593", '#'},
        {130, "\u00e9", 'e'}, {248, "\u00b0", 'o'}, {24, "\u2191", '^'},  {254, "\u25a0", '#'},
        {255, "\u00a0", ' '},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(CellText(r.Code, true), r.Utf8) << int(r.Code);
        EXPECT_EQ(CellText(r.Code, false), std::string(1, r.Ascii)) << int(r.Code);
    }
    for (int code = 0; code < 256; ++code) {
        std::string ascii = CellText(static_cast<uint8_t>(code), false);
        ASSERT_EQ(ascii.size(), 1u);
        EXPECT_GE(static_cast<unsigned char>(ascii[0]), 32) << code;
        EXPECT_LT(static_cast<unsigned char>(ascii[0]), 127) << code;
    }
}

TEST(Presenter, TooSmallNoticeFitsTheWidth) {
    EXPECT_NE(TooSmallNotice(200).find("80 x 25"), std::string::npos);
    EXPECT_EQ(TooSmallNotice(20).size(), 20u);
    EXPECT_EQ(TooSmallNotice(0), "");
}

// ---- The presenter and the keyboard on a pseudo-terminal ----
//
// A child process runs the machine with the slave side as its terminal; this
// side is the terminal: it types, and collects everything the child shows.

// The keys as text: "C120" a character, "E72" an extended key.
std::string KeyText(const std::string& key) {
    if (key.size() == 2 && key[0] == '\0')
        return "E" + std::to_string(static_cast<unsigned char>(key[1]));
    return "C" + std::to_string(static_cast<unsigned char>(key[0]));
}

void ReportKeys(int report, int count) {
    for (int i = 0; i < count; ++i) WriteAllTo(report, KeyText(WaitKey()) + " ");
}

TEST(PresenterOnPty, KeysTypedAheadAndLaterAllArriveAndTheTerminalAnswerIsNoKey) {
    PtyChild run;
    // Typed before the program starts: a letter and a cursor key.
    ASSERT_TRUE(StartOnPty(run, "x\x1b[A", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        ReportKeys(report, 4);
    }));
    // The first frame is out once start-up (and its terminal query, left
    // unanswered) is done; then a late answer, a letter and a lone Esc.
    ASSERT_TRUE(WaitShown(run, "\x1b[0m\x1b[2J\x1b[1H"));
    WriteAllTo(run.Master, "\x1b[?62;4ck\x1b");
    EXPECT_EQ(FinishOnPty(run), "C120 E72 C107 C27 ");
    // The terminal was given back.
    std::string shown = run.ShownSoFar();
    EXPECT_NE(shown.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(shown.find("\x1b[?1049l"), std::string::npos);
}

TEST(PresenterOnPty, KeysTypedWhileTheTerminalIsAskedAreKept) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        ReportKeys(report, 2);
    }));
    // A key typed while the graphics probe waits for the terminal's answer,
    // the answer, and a key right after it, all in one read.
    ASSERT_TRUE(WaitShown(run, "\x1b[c"));
    WriteAllTo(run.Master, "y\x1b[?62;4cz");
    EXPECT_EQ(FinishOnPty(run), "C121 C122 ");
}

// A terminal that answers the kitty graphics query and offers no sixel: the
// graphics screen goes out as a kitty image, leaving it removes the image
// before the text screen is painted, and the answer is no key.
TEST(PresenterOnPty, KittyTerminalGetsTheGraphicsScreenAsAnImage) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        SetScreenMode(EgaMode);
        GraphicsLine(0, 0, 639, 349, 14);
        TerminalPresent();
        SetScreenMode(TextMode);
        PutText("BACK", 10, 1, 0x07);
        ReportKeys(report, 1);
    }));
    ASSERT_TRUE(WaitShown(run, "\x1b[c"));
    WriteAllTo(run.Master, "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c");
    ASSERT_TRUE(WaitShown(run, "BACK"));
    WriteAllTo(run.Master, "k");
    EXPECT_EQ(FinishOnPty(run), "C107 ");
    const std::string shown = run.ShownSoFar();
    const std::string remove = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
    const size_t image = shown.find("\x1b_Ga=T,f=24,i=1,s=640,v=350,");
    ASSERT_NE(image, std::string::npos);
    const size_t removed = shown.find(remove, image);
    ASSERT_NE(removed, std::string::npos);
    EXPECT_LT(removed, shown.find("BACK"));
}

TEST(PresenterOnPty, TheDrawingThatAnswersAKeyIsOneFrame) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        PutText("READY", 10, 1, 0x07);
        std::string first = WaitKey();  // shows READY, then waits
        // Two changes, as a menu moves its highlight: they go out together
        // when the key after them is awaited, not the first one on its own.
        PutText("A", 1, 1, 0x07);
        PutText("B", 1, 3, 0x07);
        std::string second = WaitKey();
        WriteAllTo(report, KeyText(first) + " " + KeyText(second) + " ");
    }));
    ASSERT_TRUE(WaitShown(run, "READY"));
    // The key comes well after the last frame.
    timespec pause{0, 100 * 1000000L};
    nanosleep(&pause, nullptr);
    WriteAllTo(run.Master, "k");
    ASSERT_TRUE(WaitShown(run, "B"));
    WriteAllTo(run.Master, "q");
    EXPECT_EQ(FinishOnPty(run), "C107 C113 ");
    std::string shown = run.ShownSoFar();
    EXPECT_NE(shown.find("\x1b[1H\x1b[0;37;40mA B"), std::string::npos);
    EXPECT_EQ(shown.find("\x1b[1;3H"), std::string::npos);
}

TEST(PresenterOnPty, LongWorkSeesEscWithoutWaitingAndIsNotShownEveryStep) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        PutText("RUNNING", 10, 1, 0x07);
        // Each step changes the screen and checks for a key without waiting.
        long steps = 0;
        while (CheckKey() != "\x1b") {
            ++steps;
            PutText(std::to_string(steps % 10), 1, 1, 0x07);
        }
        PutText("DONE", 10, 1, 0x07);
        std::string last = WaitKey();  // the final frame goes out first
        WriteAllTo(report, std::to_string(steps) + " " + KeyText(last));
    }));
    ASSERT_TRUE(WaitShown(run, "RUNNING"));
    timespec pause{0, 200 * 1000000L};
    nanosleep(&pause, nullptr);
    WriteAllTo(run.Master, "\x1b");
    ASSERT_TRUE(WaitShown(run, "DONE"));
    WriteAllTo(run.Master, "q");
    const std::string report = FinishOnPty(run);
    ASSERT_NE(report.find(" C113"), std::string::npos) << report;
    const long steps = std::stol(report);
    // Frames that moved to row 1 for the step counter: paced by the
    // presenter, so far fewer than the steps.
    const std::string shown = run.ShownSoFar();
    long frames = 0;
    for (size_t at = shown.find("\x1b[1H"); at != std::string::npos;
         at = shown.find("\x1b[1H", at + 1))
        ++frames;
    EXPECT_GT(steps, 0);
    EXPECT_LT(frames * 10, steps) << frames << " frames for " << steps << " steps";
}

// Long work that redraws the whole screen per step: with the frames held
// while it redraws, no frame shows the screen cleared, so the unchanged text
// goes out once.
void RedrawUntilEsc(int report) {
    if (!StartTerminal()) _exit(3);
    PutText("RUNNING", 10, 1, 0x07);
    long steps = 0;
    do {
        HoldFrames(true);
        ClearScreen();
        PutText("RUNNING", 10, 1, 0x07);
        HoldFrames(false);
        ++steps;
    } while (CheckKey() != "\x1b");
    PutText("DONE", 12, 1, 0x07);
    std::string last = WaitKey();
    WriteAllTo(report, std::to_string(steps) + " " + KeyText(last));
}

TEST(PresenterOnPty, FramesHeldWhileLongWorkRedrawsShowNoHalfDrawnScreen) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, RedrawUntilEsc));
    ASSERT_TRUE(WaitShown(run, "RUNNING"));
    timespec pause{0, 200 * 1000000L};
    nanosleep(&pause, nullptr);
    WriteAllTo(run.Master, "\x1b");
    ASSERT_TRUE(WaitShown(run, "DONE"));
    WriteAllTo(run.Master, "q");
    const std::string report = FinishOnPty(run);
    ASSERT_NE(report.find(" C113"), std::string::npos) << report;
    EXPECT_GT(std::stol(report), 1);
    const std::string shown = run.ShownSoFar();
    size_t count = 0;
    for (size_t at = shown.find("RUNNING"); at != std::string::npos;
         at = shown.find("RUNNING", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}


// Long work that changes the screen at every step: frames go out at most 30
// times a second (the interval counted from the start of each frame), and
// the last state of the screen still reaches the terminal.
TEST(PresenterOnPty, LongWorkGetsAtMostThirtyFramesASecondAndTheLastFrame) {
    PtyChild run;
    ASSERT_TRUE(StartOnPty(run, "", nullptr, [](int report) {
        if (!StartTerminal()) _exit(3);
        const long long start = MillisecondClock();
        long long now = start;
        long steps = 0;
        while (now - start < 2000) {
            ++steps;
            // Some digit of the count changes between any two frames.
            PutText(std::to_string(100000000 + steps), 1, 1, 0x07);
            CheckKey();
            now = MillisecondClock();
        }
        PutText("END " + std::to_string(100000000 + steps), 3, 1, 0x07);
        std::string last = WaitKey();
        WriteAllTo(report, std::to_string(now - start) + " " + std::to_string(steps) + " " +
                               KeyText(last));
    }));
    ASSERT_TRUE(WaitShown(run, "END 1"));
    WriteAllTo(run.Master, "q");
    const std::string report = FinishOnPty(run);
    ASSERT_NE(report.find(" C113"), std::string::npos) << report;
    const long long elapsed = std::stoll(report);
    const long steps = std::stol(report.substr(report.find(' ') + 1));
    const std::string shown = run.ShownSoFar();
    // The final count stands on row 1 as on row 3.
    EXPECT_NE(shown.find(std::to_string(100000000 + steps)), std::string::npos);
    long frames = 0;
    for (const char* move : {"\x1b[1H", "\x1b[1;"}) {
        for (size_t at = shown.find(move); at != std::string::npos; at = shown.find(move, at + 1))
            ++frames;
    }
    // The first frame, those of the work, and the final one.
    EXPECT_LE(frames, elapsed * 30 / 1000 + 3) << frames << " frames in " << elapsed << " ms";
    EXPECT_GT(frames, 2);
}

}  // namespace
