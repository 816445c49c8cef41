#include "platform/graphics_view.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/escape_codes.h"
#include "platform/graphics.h"
#include "platform/services.h"

#ifdef KORVANE_HAVE_ZLIB
#include <zlib.h>
#endif

namespace {

// True when the device attributes reply "ESC [ ? a ; b ; ... c" lists 4.
bool ListsSixel(const std::string& reply) {
    const std::string opening = DeviceAttributesReply;
    size_t start = reply.find(opening);
    if (start == std::string::npos) return false;
    size_t end = reply.find(DeviceAttributesReplyEnd, start);
    if (end == std::string::npos) return false;
    std::string params = reply.substr(start + opening.size(), end - start - opening.size());
    size_t pos = 0;
    while (pos <= params.size()) {
        size_t semi = params.find(';', pos);
        if (semi == std::string::npos) semi = params.size();
        if (params.substr(pos, semi - pos) == "4") return true;
        pos = semi + 1;
    }
    return false;
}

// The framebuffer as it is seen: every pixel as the PC colour it shows in.
struct Picture {
    int Width = 0;
    int Height = 0;
    int Background = 0;
    std::vector<uint8_t> Shown;
    // Pixels of the cells where GraphicsText placed characters (the cell view
    // shows those as characters, not as dots).
    std::vector<uint8_t> InText;
    bool Lit(int x, int y) const {
        size_t at = static_cast<size_t>(y) * Width + x;
        return Shown[at] != Background && !InText[at];
    }
    uint8_t At(int x, int y) const { return Shown[static_cast<size_t>(y) * Width + x]; }
};

Picture TakePicture() {
    Picture p;
    p.Width = GraphicsWidth();
    p.Height = GraphicsHeight();
    p.Background = GraphicsBackground() & 15;
    const uint8_t* fb = GraphicsFramebuffer();
    if (!fb || p.Width <= 0 || p.Height <= 0) {
        p.Width = p.Height = 0;
        return p;
    }
    bool twoColour = ScreenMode() == CgaMode;
    p.Shown.resize(static_cast<size_t>(p.Width) * p.Height);
    for (size_t i = 0; i < p.Shown.size(); ++i) {
        uint8_t v = fb[i] & 15;
        p.Shown[i] = v == 0 ? static_cast<uint8_t>(p.Background) : (twoColour ? 15 : v);
    }
    p.InText.assign(p.Shown.size(), 0);
    int cellHeight = GraphicsCellHeight();
    for (int r = 1; r <= GraphicsTextRows; ++r) {
        for (int c = 1; c <= GraphicsTextColumns; ++c) {
            if (GraphicsTextChar(r, c) == 0) continue;
            for (int y = (r - 1) * cellHeight; y < r * cellHeight && y < p.Height; ++y) {
                std::fill_n(p.InText.begin() + static_cast<long>(y) * p.Width + (c - 1) * 8, 8, 1);
            }
        }
    }
    return p;
}

// Splits size source pixels into parts blocks: block i starts at Edge[i].
std::vector<int> BlockEdges(int source, int parts) {
    std::vector<int> edges(parts + 1);
    for (int i = 0; i <= parts; ++i) {
        edges[i] = static_cast<int>(static_cast<long>(i) * source / parts);
    }
    return edges;
}

// The colour of a block: its most frequent lit colour, or the background.
// cellView: pixels under placed text do not count (the cell shows the text).
int StrongestColour(const Picture& p, int x0, int x1, int y0, int y1, bool cellView) {
    int counts[16] = {};
    int lit = 0;
    if (x1 <= x0) x1 = x0 + 1;
    if (y1 <= y0) y1 = y0 + 1;
    for (int y = y0; y < y1 && y < p.Height; ++y) {
        for (int x = x0; x < x1 && x < p.Width; ++x) {
            uint8_t c = p.At(x, y);
            if (cellView ? p.Lit(x, y) : c != p.Background) {
                ++counts[c];
                ++lit;
            }
        }
    }
    if (lit == 0) return p.Background;
    int best = -1;
    for (int c = 0; c < 16; ++c) {
        if (counts[c] > 0 && (best < 0 || counts[c] > counts[best])) best = c;
    }
    return best;
}

// The terminal's cell size in pixels, when the terminal tells it.
bool CellPixels(int termRows, int termColumns, int& cellW, int& cellH) {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return false;
    if (ws.ws_xpixel == 0 || ws.ws_ypixel == 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    if (ws.ws_col != termColumns || ws.ws_row != termRows) return false;
    cellW = ws.ws_xpixel / ws.ws_col;
    cellH = ws.ws_ypixel / ws.ws_row;
    return cellW > 0 && cellH > 0;
}

// Where a picture of the graphics screen goes: the 4:3 shape of the PC display
// in terminal pixels, clear of the last row so that the terminal never scrolls
// under it, in the middle of the top rows. The cells around it, and those it
// covers only in part, are blank in the graphics screen's background colour,
// so that the picture sits on the PC's own screen; the cursor is left at the
// picture's top-left cell.
struct Placement {
    int Width = 1, Height = 1;  // pixels
    int Columns = 1, Rows = 1;  // cells covered, in whole or in part
};

Placement PlacePicture(std::string& out, int termRows, int termColumns, int background,
                       ColourMode colours) {
    int cellW = 8, cellH = 16;
    CellPixels(termRows, termColumns, cellW, cellH);
    int boxW = termColumns * cellW, boxH = std::max(1, termRows - 1) * cellH;
    int outW = boxW, outH = boxW * 3 / 4;
    if (outH > boxH) {
        outH = boxH;
        outW = boxH * 4 / 3;
    }
    Placement place;
    place.Width = std::max(outW, 1);
    place.Height = std::max(outH, 1);
    place.Columns = std::min(termColumns, (place.Width + cellW - 1) / cellW);
    place.Rows = std::min(termRows, (place.Height + cellH - 1) / cellH);
    int fullCols = std::min(termColumns, place.Width / cellW);
    int fullRows = std::min(termRows, place.Height / cellH);
    int left = (termColumns - place.Columns) / 2;
    out += Sgr("0;" + BackgroundParams(background, colours));
    for (int r = 1; r <= termRows; ++r) {
        if (r <= fullRows) {
            if (left > 0) {
                out += CursorToRowColumn(r, 1);
                out.append(left, ' ');
            }
            int from = left + fullCols + 1;
            if (from <= termColumns) {
                out += CursorToRowColumn(r, from);
                out.append(termColumns - from + 1, ' ');
            }
        } else {
            out += CursorToRowColumn(r, 1);
            out.append(termColumns, ' ');
        }
    }
    out += AttributesOff;
    out += CursorToRowColumn(1, left + 1);
    return place;
}

std::string RenderSixel(const Picture& p, int termRows, int termColumns, ColourMode colours) {
    std::string out;
    const Placement place = PlacePicture(out, termRows, termColumns, p.Background, colours);
    const int outW = place.Width, outH = place.Height;

    std::vector<int> xs = BlockEdges(p.Width, outW), ys = BlockEdges(p.Height, outH);
    // The scaled picture, each output pixel the strongest colour of its block.
    std::vector<uint8_t> scaled(static_cast<size_t>(outW) * outH);
    for (int oy = 0; oy < outH; ++oy) {
        for (int ox = 0; ox < outW; ++ox) {
            scaled[static_cast<size_t>(oy) * outW + ox] = static_cast<uint8_t>(
                StrongestColour(p, xs[ox], xs[ox + 1], ys[oy], ys[oy + 1], false));
        }
    }

    out += SixelBegin + SixelRaster(outW, outH);
    bool used[16] = {};
    for (uint8_t c : scaled) used[c] = true;
    for (int c = 0; c < 16; ++c) {
        if (!used[c]) continue;
        out += SixelDefineColour(c, PcColour(c));
    }
    std::vector<uint8_t> bits(outW);
    for (int band = 0; band < outH; band += 6) {
        bool firstColour = true;
        for (int c = 0; c < 16; ++c) {
            if (!used[c]) continue;
            bool any = false;
            int last = -1;
            for (int x = 0; x < outW; ++x) {
                uint8_t b = 0;
                for (int k = 0; k < 6 && band + k < outH; ++k) {
                    if (scaled[static_cast<size_t>(band + k) * outW + x] == c) b |= 1 << k;
                }
                bits[x] = b;
                if (b) {
                    any = true;
                    last = x;
                }
            }
            if (!any) continue;
            if (!firstColour) out += SixelBandStart;
            firstColour = false;
            out += SixelUseColour(c);
            for (int x = 0; x <= last;) {
                int run = 1;
                while (x + run <= last && bits[x + run] == bits[x]) ++run;
                out += SixelRun(run, static_cast<char>(63 + bits[x]));
                x += run;
            }
        }
        if (band + 6 < outH) out += SixelNextBand;
    }
    out += StringTerminator;
    return out;
}

// UTF-8 of the braille pattern with these dots.
void AppendBraille(std::string& out, int dots) {
    int code = 0x2800 + dots;
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

char AsciiShade(int litDots) {
    static const char shades[9] = {' ', '.', '.', ':', ':', '+', '+', '#', '#'};
    return shades[std::clamp(litDots, 0, 8)];
}

// The picture through the kitty graphics protocol: the framebuffer's own
// pixels as 24-bit RGB (zlib-compressed where the build has zlib), scaled by
// the terminal to the cells it covers, sent in chunks; the picture shown
// before is removed first. No answers (q=2), and the cursor stays where it is
// (C=1).
std::string RenderKitty(const Picture& p, int termRows, int termColumns, ColourMode colours) {
    std::string out = KittyDeletePicture;
    const Placement place = PlacePicture(out, termRows, termColumns, p.Background, colours);
    std::string rgb;
    rgb.reserve(p.Shown.size() * 3);
    for (uint8_t c : p.Shown) {
        const Rgb colour = PcColour(c);
        rgb += static_cast<char>(colour.R);
        rgb += static_cast<char>(colour.G);
        rgb += static_cast<char>(colour.B);
    }
    std::string compression;
#ifdef KORVANE_HAVE_ZLIB
    uLongf packedSize = compressBound(static_cast<uLong>(rgb.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(rgb.data()), static_cast<uLong>(rgb.size()),
                  Z_BEST_SPEED) == Z_OK) {
        packed.resize(packedSize);
        compression = ",o=z";
        rgb.swap(packed);
    }
#endif
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    base64.reserve((rgb.size() + 2) / 3 * 4);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        uint32_t v = static_cast<uint8_t>(rgb[i]) << 16;
        if (i + 1 < rgb.size()) v |= static_cast<uint8_t>(rgb[i + 1]) << 8;
        if (i + 2 < rgb.size()) v |= static_cast<uint8_t>(rgb[i + 2]);
        base64 += digits[(v >> 18) & 63];
        base64 += digits[(v >> 12) & 63];
        base64 += i + 1 < rgb.size() ? digits[(v >> 6) & 63] : '=';
        base64 += i + 2 < rgb.size() ? digits[v & 63] : '=';
    }
    for (size_t at = 0; at < base64.size(); at += KittyChunk) {
        const bool last = at + KittyChunk >= base64.size();
        out += KittyStart;
        if (at == 0) {
            out += "a=T,f=24,i=1,s=" + std::to_string(p.Width) + ",v=" + std::to_string(p.Height) +
                   ",c=" + std::to_string(place.Columns) + ",r=" + std::to_string(place.Rows) +
                   ",C=1,q=2" + compression + ",";
        }
        out += last ? "m=0;" : "m=1;";
        out.append(base64, at, KittyChunk);
        out += StringTerminator;
    }
    return out;
}

std::string RenderCells(const Picture& p, int termRows, int termColumns, bool utf8,
                        ColourMode colours) {
    // A cell is about twice as high as wide and holds 2x4 dots; the picture
    // keeps the 4:3 shape of the PC display.
    int cellsW = termColumns, cellsH = (termColumns * 3 + 4) / 8;
    if (cellsH > termRows) {
        cellsH = termRows;
        cellsW = std::min(termColumns, (termRows * 8 + 1) / 3);
    }
    cellsW = std::max(cellsW, 1);
    cellsH = std::max(cellsH, 1);
    int left = (termColumns - cellsW) / 2;

    std::vector<int> xs = BlockEdges(p.Width, cellsW * 2), ys = BlockEdges(p.Height, cellsH * 4);

    // The text placed on the graphics screen, laid into the cells: each run of
    // characters starts where its first character falls, but at least one
    // blank after the run before it, and keeps its letters side by side. Runs
    // that would then pass the right edge move left (keeping a blank between
    // runs), so that every label stays whole.
    std::vector<uint8_t> textChar(static_cast<size_t>(termRows) * termColumns, 0);
    std::vector<uint8_t> textColour(textChar.size(), 0);
    struct TextRun {
        int Start = 0;
        std::string Chars;  // ' ' for a blank inside the run
        std::vector<uint8_t> Colours;
    };
    for (int r = 1; r <= GraphicsTextRows; ++r) {
        int cellRow = (r - 1) * cellsH / GraphicsTextRows;
        if (cellRow >= termRows) break;
        std::vector<TextRun> runs;
        int next = -1;
        bool inRun = false;
        for (int c = 1; c <= GraphicsTextColumns; ++c) {
            uint8_t ch = GraphicsTextChar(r, c);
            if (ch == 0) {
                // A single blank between words stays part of the run.
                inRun = inRun && c < GraphicsTextColumns && GraphicsTextChar(r, c + 1) != 0;
                if (inRun) {
                    runs.back().Chars += ' ';
                    runs.back().Colours.push_back(0);
                    ++next;
                }
                continue;
            }
            int cellCol = left + (c - 1) * cellsW / GraphicsTextColumns;
            if (!inRun) {
                next = next < 0 ? cellCol : std::max(cellCol, next + 1);
                runs.push_back(TextRun{next, "", {}});
            }
            inRun = true;
            runs.back().Chars += static_cast<char>(ch);
            // On the two-colour screen text shows white like every lit pixel.
            int colour = GraphicsTextColour(r, c);
            runs.back().Colours.push_back(
                static_cast<uint8_t>(ScreenMode() == CgaMode ? 15 : colour));
            ++next;
        }
        int limit = termColumns;  // the first cell the run must end before
        for (size_t k = runs.size(); k-- > 0;) {
            const int length = static_cast<int>(runs[k].Chars.size());
            const int start = std::max(0, std::min(runs[k].Start, limit - length));
            // A run moved left keeps the blank before it clear of dots, so
            // that it stays apart from the run before it.
            if (start < runs[k].Start && start > 0) {
                runs[k].Chars.insert(runs[k].Chars.begin(), ' ');
                runs[k].Colours.insert(runs[k].Colours.begin(), 0);
                runs[k].Start = start - 1;
                limit = start - 1;
            } else {
                runs[k].Start = start;
                limit = start - 1;
            }
        }
        for (const TextRun& run : runs) {
            for (size_t i = 0; i < run.Chars.size(); ++i) {
                const int col = run.Start + static_cast<int>(i);
                if (col < 0 || col >= termColumns) continue;
                const size_t at = static_cast<size_t>(cellRow) * termColumns + col;
                textChar[at] = static_cast<uint8_t>(run.Chars[i]);
                textColour[at] = run.Colours[i];
            }
        }
    }

    static const int dotBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    std::string out;
    out.reserve(static_cast<size_t>(termRows) * termColumns * 4);
    std::string back = BackgroundParams(p.Background, colours);
    int fore = -1;
    out += Sgr("0;" + back);
    for (int row = 0; row < termRows; ++row) {
        out += CursorToRowColumn(row + 1, 1);
        for (int col = 0; col < termColumns; ++col) {
            size_t at = static_cast<size_t>(row) * termColumns + col;
            int colour = p.Background;
            std::string glyph = " ";
            if (textChar[at]) {
                colour = textChar[at] == ' ' ? p.Background : textColour[at];
                glyph = std::string(1, static_cast<char>(textChar[at]));
            } else if (row < cellsH && col >= left && col < left + cellsW && p.Width > 0) {
                int cx = col - left;
                int dots = 0, litDots = 0;
                for (int dy = 0; dy < 4; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        int ix = cx * 2 + dx, iy = row * 4 + dy;
                        int x0 = xs[ix], x1 = std::max(xs[ix + 1], x0 + 1);
                        int y0 = ys[iy], y1 = std::max(ys[iy + 1], y0 + 1);
                        bool lit = false;
                        for (int y = y0; y < y1 && !lit; ++y) {
                            for (int x = x0; x < x1; ++x) {
                                if (p.Lit(x, y)) {
                                    lit = true;
                                    break;
                                }
                            }
                        }
                        if (lit) {
                            dots |= dotBit[dy][dx];
                            ++litDots;
                        }
                    }
                }
                if (dots) {
                    colour = StrongestColour(p, xs[cx * 2], xs[cx * 2 + 2], ys[row * 4],
                                             ys[row * 4 + 4], true);
                    if (utf8) {
                        glyph.clear();
                        AppendBraille(glyph, dots);
                    } else {
                        glyph = std::string(1, AsciiShade(litDots));
                    }
                }
            }
            if (glyph != " " && colour != fore) {
                out += Sgr(ForegroundParams(colour, colours));
                fore = colour;
            }
            out += glyph;
        }
    }
    out += AttributesOff;
    return out;
}

}  // namespace

GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut) {
    std::string received;
    return DetectGraphicsStyle(fdIn, fdOut, received);
}

GraphicsStyle DetectGraphicsStyle(int fdIn, int fdOut, std::string& received) {
    received.clear();
    const char* forced = std::getenv("KORVANE_GRAPHICS");
    if (forced && std::strcmp(forced, "sixel") == 0) return GraphicsStyle::Sixel;
    if (forced && std::strcmp(forced, "braille") == 0) return GraphicsStyle::Braille;
    if (forced && std::strcmp(forced, "kitty") == 0) return GraphicsStyle::Kitty;
    if (fdIn < 0 || fdOut < 0 || !isatty(fdIn) || !isatty(fdOut)) return GraphicsStyle::Braille;

    // The reply must not be echoed nor wait for a line end.
    termios saved{};
    bool restore = false;
    if (tcgetattr(fdIn, &saved) == 0 && (saved.c_lflag & (ICANON | ECHO))) {
        termios raw = saved;
        raw.c_lflag &= ~(ICANON | ECHO);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        restore = tcsetattr(fdIn, TCSANOW, &raw) == 0;
    }

    const std::string query = std::string(KittyQuery) + DeviceAttributesQuery;
    bool sent = write(fdOut, query.data(), query.size()) == static_cast<ssize_t>(query.size());
    std::string reply;
    long long deadline = MillisecondClock() + 100;
    while (sent) {
        long long left = deadline - MillisecondClock();
        if (left <= 0) break;
        pollfd pfd{fdIn, POLLIN, 0};
        int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char buffer[256];
        ssize_t n = read(fdIn, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) break;
        reply.append(buffer, static_cast<size_t>(n));
        size_t start = reply.find(DeviceAttributesReply);
        if (start != std::string::npos &&
            reply.find(DeviceAttributesReplyEnd, start) != std::string::npos)
            break;
    }
    if (restore) tcsetattr(fdIn, TCSANOW, &saved);
    // The kitty answer is an APC string, which the key decoder would take for
    // keys: it is taken out here.
    const bool kitty = reply.find(KittyQueryAnswer) != std::string::npos;
    for (size_t at = reply.find(KittyStart); at != std::string::npos;
         at = reply.find(KittyStart, at)) {
        size_t end = reply.find(StringTerminator, at);
        reply.erase(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }
    received = reply;
    if (ListsSixel(reply)) return GraphicsStyle::Sixel;
    return kitty ? GraphicsStyle::Kitty : GraphicsStyle::Braille;
}

std::string RenderGraphics(GraphicsStyle style, int termRows, int termColumns, bool utf8,
                           ColourMode colours) {
    if (termRows < 1 || termColumns < 1) return "";
    Picture p = TakePicture();
    if (style == GraphicsStyle::Sixel && p.Width > 0) {
        return RenderSixel(p, termRows, termColumns, colours);
    }
    if (style == GraphicsStyle::Kitty && p.Width > 0) {
        return RenderKitty(p, termRows, termColumns, colours);
    }
    return RenderCells(p, termRows, termColumns, utf8, colours);
}

std::string LeaveGraphics(GraphicsStyle style) {
    return style == GraphicsStyle::Kitty ? KittyDeletePicture : "";
}
