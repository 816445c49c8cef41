// Terminal key decoding: plain bytes, CSI and SS3 sequences of the common
// terminals (xterm, VT220, rxvt, the Linux console, tmux and screen), UTF-8.
// The sequences read are listed in platform/escape_codes.h.
#include "platform/key_decoder.h"

#include <cstdint>
#include <cstring>

#include "platform/console.h"
#include "platform/escape_codes.h"

namespace {

constexpr char Esc = EscByte;
// Longest escape sequence kept; longer ones are still read to their end and dropped.
constexpr size_t MaxSequence = 32;

const uint16_t Cp437Unicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::string Extended(int scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}
std::string Plain(int code) {
    return std::string(1, static_cast<char>(code));
}

bool IsFinal(unsigned char c) {
    return c >= 0x40 && c <= 0x7e;
}
bool IsParameter(unsigned char c) {
    return c >= 0x30 && c <= 0x3f;
}
bool IsIntermediate(unsigned char c) {
    return c >= 0x20 && c <= 0x2f;
}

// The number before the first ';' of a CSI parameter text, -1 when there is none.
int FirstParameter(const std::string& params) {
    int value = -1;
    for (char c : params) {
        if (c == ';' || c == ':') break;
        if (c < '0' || c > '9') return -1;
        value = (value < 0 ? 0 : value * 10) + (c - '0');
        if (value > 9999) return -1;
    }
    return value;
}

// The final letters that CSI and SS3 sequences share: cursor keys, Home,
// End and F1-F4.
bool LetterKey(char final, std::string& key) {
    switch (final) {
        case 'A':
            key = Extended(KeyUp);
            return true;
        case 'B':
            key = Extended(KeyDown);
            return true;
        case 'C':
            key = Extended(KeyRight);
            return true;
        case 'D':
            key = Extended(KeyLeft);
            return true;
        case 'H':
            key = Extended(KeyHome);
            return true;
        case 'F':
            key = Extended(KeyEnd);
            return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S':
            key = Extended(KeyF1 + (final - 'P'));
            return true;
        default:
            return false;
    }
}

// A CSI sequence ESC [ params intermediates final. Returns false when it means nothing.
bool CsiKey(const std::string& params, bool intermediates, char final, std::string& key) {
    if (intermediates) return false;
    if (!params.empty() &&
        (params[0] == '?' || params[0] == '>' || params[0] == '<' || params[0] == '='))
        return false;  // replies and private reports, never keys
    if (final != '~') return LetterKey(final, key);
    int n = FirstParameter(params);
    switch (n) {
        case 1:
        case 7:
            key = Extended(KeyHome);
            return true;
        case 2:
            key = Extended(KeyIns);
            return true;
        case 3:
            key = Extended(KeyDel);
            return true;
        case 4:
        case 8:
            key = Extended(KeyEnd);
            return true;
        case 5:
            key = Extended(KeyPgUp);
            return true;
        case 6:
            key = Extended(KeyPgDn);
            return true;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            key = Extended(KeyF1 + (n - 11));
            return true;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            key = Extended(KeyF1 + 5 + (n - 17));
            return true;
        case 23:
            key = Extended(133);
            return true;  // F11
        case 24:
            key = Extended(134);
            return true;  // F12
        default:
            return false;
    }
}

// SS3: ESC O [modifier digits] final.
bool Ss3Key(char final, std::string& key) {
    if (LetterKey(final, key)) return true;
    switch (final) {
        case 'M':
            key = Plain(13);
            return true;  // keypad Enter
        default:
            break;
    }
    if (final >= 'j' && final <= 'y') {  // application keypad: * + , - . / 0..9
        key = Plain("*+,-./0123456789"[final - 'j']);
        return true;
    }
    return false;
}

int Utf8Length(unsigned char lead) {
    if (lead >= 0xc2 && lead <= 0xdf) return 2;
    if (lead >= 0xe0 && lead <= 0xef) return 3;
    if (lead >= 0xf0 && lead <= 0xf4) return 4;
    return 0;
}

unsigned Utf8Decode(const std::string& s) {
    unsigned char lead = static_cast<unsigned char>(s[0]);
    unsigned cp = s.size() == 2 ? (lead & 0x1f) : s.size() == 3 ? (lead & 0x0f) : (lead & 0x07);
    for (size_t i = 1; i < s.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3f);
    return cp;
}

void Emit(std::vector<std::string>& keys, std::string key) {
    keys.push_back(std::move(key));
}

// Esc and the character c that came with it: Alt+c when both came in one read
// and c has an Alt key, else the Esc key and then c.
void EscAndCharacter(KeyDecoder& d, unsigned char c, std::vector<std::string>& keys) {
    const int scan = d.EscThisRead ? AltScanCode(c) : 0;
    if (scan != 0) {
        Emit(keys, Extended(scan));
    } else {
        Emit(keys, Plain(27));
        Emit(keys, Plain(c));
    }
}

// One byte with nothing pending.
void Ground(KeyDecoder& d, unsigned char c, std::vector<std::string>& keys) {
    bool afterCr = d.AfterCr;
    d.AfterCr = false;
    if (c == Esc) {
        d.Pending.assign(1, Esc);
        d.EscThisRead = true;
    } else if (c == 13) {
        Emit(keys, Plain(13));
        d.AfterCr = true;
    } else if (c == 10) {
        if (!afterCr) Emit(keys, Plain(13));
    } else if (c == 127 || c == 8) {
        Emit(keys, Plain(8));
    } else if (c == 0) {
        // Ctrl-@ has no key of its own.
    } else if (c < 0x80) {
        Emit(keys, Plain(c));
    } else if (Utf8Length(c) > 0) {
        d.Pending.assign(1, static_cast<char>(c));
    }
    // Other bytes above 127 (stray continuation bytes, C1 controls) mean nothing.
}

void Byte(KeyDecoder& d, unsigned char c, std::vector<std::string>& keys) {
    if (d.Pending.empty()) {
        Ground(d, c, keys);
        return;
    }
    std::string& p = d.Pending;
    unsigned char first = static_cast<unsigned char>(p[0]);

    if (first >= 0x80) {  // inside a UTF-8 character
        if ((c & 0xc0) != 0x80) {
            p.clear();  // broken character: drop it, the byte starts afresh
            Ground(d, c, keys);
            return;
        }
        p.push_back(static_cast<char>(c));
        if (static_cast<int>(p.size()) == Utf8Length(first)) {
            int code = UnicodeToCp437(Utf8Decode(p));
            p.clear();
            if (code >= 0) Emit(keys, Plain(code));
        }
        return;
    }

    // Escape sequences.
    if (p.size() == 1) {
        if (c == '[' || c == 'O') {
            p.push_back(static_cast<char>(c));
        } else if (c >= 0x20 && c < 0x7f) {
            p.clear();
            EscAndCharacter(d, c, keys);
        } else {
            // ESC and some other byte: the Esc key, then that byte as itself.
            p.clear();
            Emit(keys, Plain(27));
            Ground(d, c, keys);
        }
        return;
    }
    if (c == Esc || c < 0x20 || c >= 0x7f) {
        // A control byte inside a sequence cuts it off. Esc typed just before
        // "[" or "O" is those two keys; a longer sequence is dropped.
        const unsigned char second = p.size() == 2 ? static_cast<unsigned char>(p[1]) : 0;
        p.clear();
        if (second != 0) EscAndCharacter(d, second, keys);
        Ground(d, c, keys);
        return;
    }
    std::string key;
    if (p[1] == 'O') {
        if (IsParameter(c)) {
            if (p.size() < MaxSequence) p.push_back(static_cast<char>(c));
            return;
        }
        p.clear();
        if (Ss3Key(static_cast<char>(c), key)) Emit(keys, key);
        return;
    }
    // CSI. The Linux console's F1..F5 are ESC [ [ A..E.
    if (p.size() == 2 && c == '[') {
        p.push_back('[');
        return;
    }
    if (p.size() == 3 && p[2] == '[') {
        p.clear();
        if (c >= 'A' && c <= 'E') Emit(keys, Extended(KeyF1 + (c - 'A')));
        return;
    }
    if (IsParameter(c) || IsIntermediate(c)) {
        if (p.size() < MaxSequence) {
            p.push_back(static_cast<char>(c));
        } else {
            p[MaxSequence - 1] = '\x01';  // marks an over-long sequence, dropped at its end
        }
        return;
    }
    if (IsFinal(c)) {
        std::string body = p.substr(2);
        p.clear();
        bool broken = body.find('\x01') != std::string::npos;
        std::string params;
        bool intermediates = false;
        for (char b : body) {
            if (IsIntermediate(static_cast<unsigned char>(b))) {
                intermediates = true;
            } else if (!intermediates) {
                params.push_back(b);
            }
        }
        if (!broken && CsiKey(params, intermediates, static_cast<char>(c), key)) Emit(keys, key);
    }
}

}  // namespace

void KeyDecoderFeed(KeyDecoder& decoder, const char* bytes, size_t count,
                    std::vector<std::string>& keys) {
    // An Esc still pending came in an earlier read.
    decoder.EscThisRead = false;
    for (size_t i = 0; i < count; ++i) Byte(decoder, static_cast<unsigned char>(bytes[i]), keys);
}

void KeyDecoderQuietGap(KeyDecoder& decoder, std::vector<std::string>& keys) {
    const std::string& p = decoder.Pending;
    if (!p.empty() && p[0] == Esc && p.size() == 1) {
        Emit(keys, Plain(27));  // a lone Esc
    } else if (!p.empty() && p[0] == Esc && p.size() == 2) {
        // Esc and then "[" or "O": Alt and that key, or the two typed quickly.
        const unsigned char second = static_cast<unsigned char>(p[1]);
        decoder.Pending.clear();
        EscAndCharacter(decoder, second, keys);
    }
    decoder.Pending.clear();
    decoder.EscThisRead = false;
    decoder.AfterCr = false;
}

int AltScanCode(unsigned char c) {
    static const char* const rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
    static const int firstScan[] = {16, 30, 43};
    static const char* const shifted = "!@#$%^&*()_+{}:\"~|<>?";
    static const char* const unshifted = "1234567890-=[];'`\\,./";
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (const char* at = c != 0 ? std::strchr(shifted, c) : nullptr) {
        c = static_cast<unsigned char>(unshifted[at - shifted]);
    }
    if (c == ' ') return 57;
    if (c >= '1' && c <= '9') return 120 + (c - '1');
    if (c == '0') return 129;
    if (c == '-') return 130;
    if (c == '=') return 131;
    for (int row = 0; row < 3; ++row) {
        if (const char* at = std::strchr(rows[row], c)) {
            return firstScan[row] + static_cast<int>(at - rows[row]);
        }
    }
    return 0;
}

int UnicodeToCp437(unsigned codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7f) return static_cast<int>(codePoint);
    for (int i = 128; i < 256; ++i) {
        if (Cp437Unicode[i] == codePoint) return i;
    }
    return -1;
}

unsigned Cp437ToUnicode(unsigned char code) {
    return Cp437Unicode[code];
}
