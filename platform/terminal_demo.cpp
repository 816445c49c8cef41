// A small program of the platform layer on the real terminal: a framed,
// coloured box that lists the keys it receives by name ("KEY: UP"). q quits,
// b beeps, t plays a run of tones, s runs the command interpreter, w works for
// five seconds without reading the keyboard (drawing a counter). Ended from
// outside it writes DEMO.SAV in the current directory, as a rescue.
#include <time.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/lifecycle.h"
#include "platform/services.h"

namespace {

// Runs one loop on the main path: wait for a key, turn it into a name, redraw the list and
// counter, then act on the key if it is a command. StartTerminal must succeed before anything is
// drawn, and ProgramEnd closes the run. The frame constants position all the drawing inside the
// box, and the helpers share no other state.
constexpr int Top = 3, Left = 10, Bottom = 22, Right = 70;  // the frame
constexpr int BoxAttribute = 0x1e;                          // yellow on blue
constexpr int TitleAttribute = 0x4f;                        // white on red
// Thirteen rows, 8 to 20, between the help and shade rows (5 to 7) and the status row (21).
constexpr int ListFirst = 8, ListLast = 20;

std::string KeyName(const std::string& key) {
    static const char* const extended[] = {
        /*59*/ "F1",   "F2",  "F3",   "F4",    "F5",    "F6",    "F7",
        "F8",          "F9",  "F10",  nullptr, nullptr,
        /*71*/ "HOME", "UP",  "PGUP", nullptr, "LEFT",  nullptr, "RIGHT",
        nullptr,       "END", "DOWN", "PGDN",  "INS",   "DEL"};
    if (key.size() == 2 && key[0] == '\0') {
        int scan = static_cast<unsigned char>(key[1]);
        // The table starts at scan code 59, so 72 reads entry 13, "UP". Gaps hold nullptr and fall
        // through to the numeric name.
        if (scan >= 59 && scan <= 83 && extended[scan - 59] != nullptr) return extended[scan - 59];
        return "EXTENDED " + std::to_string(scan);
    }
    int code = static_cast<unsigned char>(key[0]);
    switch (code) {
        case 8:
            return "BS";
        case 9:
            return "TAB";
        case 13:
            return "ENTER";
        case 27:
            return "ESC";
        case 32:
            return "SPACE";
        default:
            break;
    }
    // Code 1 gives CTRL-A and code 26 CTRL-Z; the named controls were already returned by the
    // switch.
    if (code < 32) return std::string("CTRL-") + static_cast<char>('A' + code - 1);
    if (code < 127) return std::string(1, static_cast<char>(code));
    return "CODE " + std::to_string(code);
}

void Line(int row, char left, char fill, char right) {
    std::string text(1, left);
    // Columns 10 to 70 make 61 cells: 59 of fill between the two edge characters.
    text.append(Right - Left - 1, fill);
    text.push_back(right);
    PutText(text, row, Left, BoxAttribute);
}

void DrawBox() {
    SetColours(7, 0);
    ClearScreen();
    Line(Top, static_cast<char>(201), static_cast<char>(205), static_cast<char>(187));
    for (int row = Top + 1; row < Bottom; ++row)
        Line(row, static_cast<char>(186), ' ', static_cast<char>(186));
    Line(Bottom, static_cast<char>(200), static_cast<char>(205), static_cast<char>(188));
    PutText(" TERMINAL DEMO ", Top, Left + 3, TitleAttribute);
    PutText("Press keys to see their names.", Top + 2, Left + 3, BoxAttribute);
    PutText("q quits, b beeps, t tones, s shell, w works 5 s.", Top + 3, Left + 3, BoxAttribute);
    std::string shades = {static_cast<char>(176), static_cast<char>(177), static_cast<char>(178),
                          static_cast<char>(219)};
    PutText(shades, Top + 4, Left + 3, 0x1c);
}

std::string WriteRescue() {
    std::ofstream out("DEMO.SAV");
    out << "rescued\n";
    // A failed open leaves the stream in error, and "" then reports that nothing was written.
    return out ? "DEMO.SAV" : "";
}

// Five seconds of drawing without polling the keyboard: frames still appear.
void Work() {
    long long end = MillisecondClock() + 5000;
    long steps = 0;
    while (MillisecondClock() < end) {
        ++steps;
        // The division keeps the number readable: it changes once in 100000 rounds, so 250000
        // steps show 2.
        PutText("WORKING " + std::to_string(steps / 100000), Bottom - 1, Left + 3, BoxAttribute);
    }
    // The trailing blanks cover the digits left by the counter.
    PutText("WORK DONE             ", Bottom - 1, Left + 3, BoxAttribute);
}

void Shell() {
    SetColours(7, 0);
    // Suspending the terminal copies the text rows down to the cursor onto the normal screen, so
    // only the hint should be there.
    ClearScreen();
    PlaceCursor(1, 1, true);
    PrintText("TYPE EXIT TO RETURN TO THE DEMO", true);
    int error = RunCommandInterpreter();
    // DrawBox clears the screen, so an error text has to come after it. The key list returns with
    // the next key, from names.
    DrawBox();
    if (error != 0) PutText("SHELL ERROR " + std::to_string(error), Bottom - 1, Left + 3, 0x4f);
}

}  // namespace

int main() {
    if (!StartTerminal()) {
        std::fprintf(stderr, "terminal_demo: standard input and output must be a terminal\n");
        return 1;
    }
    SetFarewellMessage("terminal_demo: goodbye");
    InstallRescueHook(WriteRescue);
    DrawBox();
    std::vector<std::string> names;
    int count = 0;
    for (;;) {
        std::string key = WaitKey();
        std::string name = KeyName(key);
        ++count;
        names.push_back(name);
        if (static_cast<int>(names.size()) > ListLast - ListFirst + 1) names.erase(names.begin());
        for (int i = 0; i < ListLast - ListFirst + 1; ++i) {
            std::string text = i < static_cast<int>(names.size()) ? "KEY: " + names[i] : "";
            // Padding to 55 cells wipes a longer name shown in this row before.
            text.resize(Right - Left - 5, ' ');
            PutText(text, ListFirst + i, Left + 3, BoxAttribute);
        }
        std::string counter = "KEYS SEEN: " + std::to_string(count);
        // Right-aligned to end in column 67: "KEYS SEEN: 7" has 12 characters and starts in column
        // 56.
        PutText(counter, Bottom - 1, Right - 2 - static_cast<int>(counter.size()), BoxAttribute);
        if (key == "q") break;
        if (key == "b") Beep();
        if (key == "s") Shell();
        if (key == "w") Work();
        if (key == "t") {
            // The tones follow each other within the run gap, so a terminal rings at most once for
            // all three.
            Tone(1000, 1);
            Tone(1500, 2);
            Tone(500, 1);
        }
    }
    SetColours(7, 0);
    ClearScreen();
    ProgramEnd(0);
}
