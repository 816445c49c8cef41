// Every control sequence the presenter sends to the terminal or reads from it,
// and the PC palette the colours stand for. No other file spells one.
//
// ESC is the byte 0x1b, CSI is ESC [, DCS is ESC P, ST is ESC \.
//
// Sent: the terminal itself
//   CSI ? 1049 h     to the alternate screen (the normal screen is kept)
//   CSI ? 1049 l     back to the normal screen
//   CSI ? 7 l        no automatic wrap at the right margin
//   CSI ? 7 h        automatic wrap again
//   CSI ? 25 l       cursor hidden
//   CSI ? 25 h       cursor shown
//   CSI 2 J          whole screen erased (in the current background)
//   CSI H            cursor to row 1, column 1
//   CSI r H          cursor to row r, column 1
//   CSI r ; c H      cursor to row r, column c
//   CSI c            primary device attributes: what the terminal can do
//
// Sent: colours (SGR, CSI params m)
//   CSI 0 m          every attribute off: the terminal's own colours
//   0                (first parameter) every attribute off, then the rest
//   5                blink
//   30..37, 90..97   foreground ANSI colour 0..7, 8..15
//   40..47, 100..107 background ANSI colour 0..7, 8..15
//   38;5;n, 48;5;n   foreground, background xterm colour n (16..255)
//   38;2;r;g;b       foreground red, green, blue 0..255
//   48;2;r;g;b       background red, green, blue 0..255
//
// Sent: sixel pictures
//   DCS 0 ; 1 ; 0 q  sixel data follows (pixels left unset keep what the
//                    terminal showed there)
//   " 1 ; 1 ; w ; h  raster: aspect 1:1, w x h pixels
//   # i ; 2 ; r ; g ; b  colour register i as red, green, blue percent
//   # i              draw with colour register i
//   ? .. ~           six pixels of a column, bit 0 on top (byte - 63)
//   ! n x            n times the sixel x (written for runs of 4 and more)
//   $                back to the start of the band (next colour)
//   -                next band of six rows
//   ST               end of the picture
//
// Sent: kitty graphics pictures (APC = ESC _, strings end with ST)
//   APC G i=31,s=1,v=1,a=q,t=d,f=24 ; AAAA ST   the query: does the terminal
//                    take pictures? (a 1x1 RGB picture, not kept)
//   APC G a=T,f=24,i=1,s=w,v=h,c=cols,r=rows,C=1,q=2[,o=z],m=1 ; base64 ST
//                    picture 1 sent and shown over cols x rows cells, the
//                    cursor left where it is, no answers; m=1 more chunks
//                    follow, m=0 the last (o=z: zlib-compressed)
//   APC G a=d,d=I,i=1,q=2 ST   picture 1 removed with its placements
//
// Read: the answer to the kitty query
//   APC G i=31 ; OK ST   the terminal takes kitty pictures (taken out of the
//                    input before the key decoder sees it)
//
// Read: the answer to CSI c
//   CSI ? a ; b ; ... c   the terminal's attributes; 4 among them: sixel
//
// Read: keys (the key decoder; ESC alone, after a quiet gap, is the Esc key)
//   CSI A, B, C, D   Up, Down, Right, Left (also SS3 = ESC O and these)
//   CSI H, CSI F     Home, End (also SS3)
//   SS3 P, Q, R, S   F1..F4 (also CSI with these)
//   CSI 1 ~, 7 ~     Home
//   CSI 2 ~          Ins
//   CSI 3 ~          Del
//   CSI 4 ~, 8 ~     End
//   CSI 5 ~, 6 ~     PgUp, PgDn
//   CSI 11..15 ~     F1..F5
//   CSI 17..21 ~     F6..F10
//   CSI 23 ~, 24 ~   F11, F12
//   CSI [ A..E       F1..F5 of the Linux console
//   SS3 M            keypad Enter
//   SS3 j..y         keypad * + , - . / 0..9
//   Modifier parameters (CSI 1 ; 5 A) are read and ignored; CSI sequences
//   starting ? > < = are replies, never keys.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// ---- The palette ----

struct Rgb {
    uint8_t R, G, B;
};
// The 16 PC colours (0 black, 1 blue, ..., 6 brown, 7 light grey, ..., 15 white).
Rgb PcColour(int colour);
// The ANSI colour number (0..15) showing a PC colour: blue and red trade places.
int AnsiColourIndex(int pcColour);
// The xterm 256-colour index (16..255: the colour cube and the grey ramp) nearest
// to a PC colour.
int Cube256Index(int pcColour);

// Colour modes of the presenter.
enum class ColourMode { Ansi16, Cube256, TrueColour };

// ---- Sequences ----

constexpr char EscByte = '\x1b';

constexpr const char* AlternateScreenOn = "\x1b[?1049h";
constexpr const char* AlternateScreenOff = "\x1b[?1049l";
constexpr const char* AutoWrapOff = "\x1b[?7l";
constexpr const char* AutoWrapOn = "\x1b[?7h";
constexpr const char* CursorHide = "\x1b[?25l";
constexpr const char* CursorShow = "\x1b[?25h";
constexpr const char* EraseScreen = "\x1b[2J";
constexpr const char* CursorHome = "\x1b[H";
// Back to the start of the line and the line erased: a status line that
// updates in place (korvane-calc's progress on standard error).
constexpr const char* LineRestart = "\r\x1b[K";
constexpr const char* AttributesOff = "\x1b[0m";
constexpr const char* DeviceAttributesQuery = "\x1b[c";
// The start of the answer to the query, and its last byte.
constexpr const char* DeviceAttributesReply = "\x1b[?";
constexpr char DeviceAttributesReplyEnd = 'c';
// Kitty graphics: the query and its answer, the start of every command, the
// removal of the picture, and the base64 bytes of one chunk (a multiple of 4).
constexpr const char* KittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr const char* KittyQueryAnswer = "\x1b_Gi=31;OK";
constexpr const char* KittyStart = "\x1b_G";
constexpr const char* KittyDeletePicture = "\x1b_Ga=d,d=I,i=1,q=2\x1b\\";
constexpr size_t KittyChunk = 4096;
// Sixel data begins and ends.
constexpr const char* SixelBegin = "\x1bP0;1;0q";
constexpr const char* StringTerminator = "\x1b\\";

// Taking the terminal over: alternate screen, no wrap, cursor hidden, colours
// off, screen erased. Giving it back: colours off, cursor shown, wrap again,
// normal screen. (Arrays, so that a signal handler can write them.)
constexpr char TakeTerminalOver[] = "\x1b[?1049h\x1b[?7l\x1b[?25l\x1b[0m\x1b[2J";
constexpr char GiveTerminalBack[] = "\x1b[0m\x1b[?25h\x1b[?7h\x1b[?1049l";

// CSI r H (column 1) or CSI r ; c H, appended.
void AppendCursorTo(std::string& out, int row, int column);
// CSI r ; c H, column always written.
std::string CursorToRowColumn(int row, int column);
// CSI params m.
std::string Sgr(const std::string& params);
// The SGR parameters of a PC colour (0..15) as foreground or background.
std::string ForegroundParams(int pcColour, ColourMode colours);
std::string BackgroundParams(int pcColour, ColourMode colours);

// Sixel data: raster size, a colour register from a PC colour (percent of each
// component), the choice of a register, a run of one sixel.
constexpr char SixelBandStart = '$';
constexpr char SixelNextBand = '-';
std::string SixelRaster(int width, int height);
std::string SixelDefineColour(int index, const Rgb& colour);
std::string SixelUseColour(int index);
std::string SixelRun(int count, char sixel);
