// The codes of the keys: the characters Backspace, Enter and Esc deliver, and
// the scan codes of the extended keys, which arrive as "\0" and the scan code
// (platform/console.h).
#pragma once

enum KeyCode : int {
    KeyBackspace = 8,
    KeyEnter = 13,
    KeyEsc = 27,

    KeyF1 = 59,
    KeyF10 = 68,
    KeyHome = 71,
    KeyUp = 72,
    KeyPgUp = 73,
    KeyLeft = 75,
    KeyRight = 77,
    KeyEnd = 79,
    KeyDown = 80,
    KeyPgDn = 81,
    KeyIns = 82,
    KeyDel = 83,
};

// The key text of Esc, as WaitKey and CheckKey give it.
constexpr const char* EscKeyText = "\x1b";
