// Turns the bytes a terminal sends for its keys into the machine's keys: ""
// never, one character, or "\0" followed by a scan code. Pure: no I/O, no
// clock; the reader says when a quiet gap has passed after the last byte.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// How long the reader waits after a lone Esc (or an unfinished sequence)
// before it calls KeyDecoderQuietGap.
constexpr int KeyQuietGapMilliseconds = 30;

struct KeyDecoder {
    std::string Pending;       // bytes of an unfinished escape sequence or UTF-8 character
    bool AfterCr = false;      // the last byte was CR: a LF right after it is the same Enter
    bool EscThisRead = false;  // the pending Esc came in the read being decoded
};

// Decodes the bytes of one read (any number of keys, or part of one) and
// appends the keys found. Esc and a printable character in the same read are
// Alt and that key (the terminal sends Alt+F as Esc "f"), given as the PC's
// extended key: 0 and the key's scan code.
void KeyDecoderFeed(KeyDecoder& decoder, const char* bytes, size_t count,
                    std::vector<std::string>& keys);
inline void KeyDecoderFeed(KeyDecoder& decoder, const std::string& bytes,
                           std::vector<std::string>& keys) {
    KeyDecoderFeed(decoder, bytes.data(), bytes.size(), keys);
}

// No byte arrived for KeyQuietGapMilliseconds: a lone Esc becomes the Esc key
// (Esc followed by only "[" or "O": Alt+[ or Alt+O when they came in one read,
// else those two keys), any other unfinished
// sequence is dropped, and a LF now is a new Enter.
void KeyDecoderQuietGap(KeyDecoder& decoder, std::vector<std::string>& keys);

// True while the decoder holds something a quiet gap resolves (an unfinished
// sequence, or a CR whose LF may follow).
inline bool KeyDecoderWaiting(const KeyDecoder& decoder) {
    return !decoder.Pending.empty() || decoder.AfterCr;
}

// The scan code of Alt and a printable character (US layout: a shifted symbol
// has the scan code of its key), or 0 for none.
int AltScanCode(unsigned char c);

// The code page 437 character of a Unicode code point, or -1 when it has none
// (used for typed non-ASCII characters).
int UnicodeToCp437(unsigned codePoint);
// The Unicode code point shown for a code page 437 character (0 shows as a blank).
unsigned Cp437ToUnicode(unsigned char code);
