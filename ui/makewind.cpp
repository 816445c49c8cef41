// MAKEWIND: one operation that draws a framed window straight into the text
// screen. Nothing under the window is saved.
#include "ui/makewind.h"

#include "platform/console.h"

namespace {

struct FrameChars {
    unsigned char TopLeft, Horizontal, TopRight, Vertical, BottomLeft, BottomRight;
};

// Code page 437 frame characters of styles 0 to 4.
constexpr FrameChars FrameStyles[5] = {
    {32, 32, 32, 32, 32, 32},       {218, 196, 191, 179, 192, 217}, {201, 205, 187, 186, 200, 188},
    {214, 196, 183, 186, 211, 189}, {213, 205, 184, 179, 212, 190},
};

// Floor of a / 2 for any sign (the explode start rectangle rounds halves down).
int HalfDown(int a) {
    return a >= 0 ? a / 2 : -((-a + 1) / 2);
}

// The three lines of one window and the drawing of it at one rectangle.
void DrawWindow(int top, int left, int bottom, int right, int style, int attribute, int16_t& shadow,
                const std::string& title) {
    const int w = right - left + 1;
    if (w < 0 || bottom < top - 1) return;  // nothing sensible to draw
    const FrameChars& f = FrameStyles[(style >= 0 && style <= 4) ? style : 0];
    auto ch = [](unsigned char c) { return static_cast<char>(c); };

    std::string topLine = ch(f.TopLeft) + std::string(w, ch(f.Horizontal)) + ch(f.TopRight);
    std::string middleLine = ch(f.Vertical) + std::string(w, ' ') + ch(f.Vertical);
    std::string bottomLine =
        ch(f.BottomLeft) + std::string(w, ch(f.Horizontal)) + ch(f.BottomRight);

    if (!title.empty() && static_cast<int>(title.size()) <= w - 3) {
        topLine.replace(1, title.size() + 2, "[" + title + "]");
    }

    if (shadow != 0) {
        // The frame's rectangle moved one row down and two columns left, in black;
        // the frame drawn next covers most of it.
        const std::string block(w + 2, ' ');
        for (int row = top; row <= bottom + 2; ++row) PutClipped(block, row, left - 3, 0);
        shadow = 0;
    }

    PutClipped(topLine, top - 1, left - 1, attribute);
    for (int row = top; row <= bottom; ++row) PutClipped(middleLine, row, left - 1, attribute);
    PutClipped(bottomLine, bottom + 1, left - 1, attribute);
}

}  // namespace

void PutClipped(const std::string& text, int row, int column, int attribute) {
    if (row < 1 || row > ScreenRows || text.empty()) return;
    int first = 0;  // first character of text that lands on the screen
    if (column < 1) first = 1 - column;
    if (first >= static_cast<int>(text.size())) return;
    const int startColumn = column + first;
    if (startColumn > ScreenColumns) return;
    const int room = ScreenColumns - startColumn + 1;
    PutText(text.substr(first, room), row, startColumn, attribute);
}

std::vector<WindowRect> ExplodeSteps(int top, int left, int bottom, int right) {
    std::vector<WindowRect> steps;
    if (top > bottom || left > right) return steps;
    // The start rectangle: the centre, halves rounded down.
    int l = left + HalfDown(right - left);
    int r = right - HalfDown(right - left);
    int t = top + HalfDown(bottom - top);
    int b = bottom - HalfDown(bottom - top);
    for (;;) {
        if (l > left) {
            l -= 3;
            if (l < left) l = left;
        }
        if (r < right) {
            r += 3;
            if (r > right) r = right;
        }
        if (t > top) --t;
        if (b < bottom) ++b;
        steps.push_back({t, l, b, r});
        if (l == left && t == top && r == right && b == bottom) break;
    }
    return steps;
}

void MakeWindow(int top, int left, int bottom, int right, int style, int fore, int back,
                int16_t& explode, int16_t& shadow, const std::string& title) {
    const int attribute = TextAttribute(fore, back);

    if (explode == 0 || top > bottom || left > right) {
        DrawWindow(top, left, bottom, right, style, attribute, shadow, title);
        explode = 0;
        shadow = 0;
        return;
    }

    // An exploding window never gets a shadow.
    shadow = 0;
    const std::vector<WindowRect> steps = ExplodeSteps(top, left, bottom, right);
    for (size_t i = 0; i < steps.size(); ++i) {
        if (i > 0) {
            PresentNow();
            PauseMilliseconds(ExplodeStepMilliseconds);
        }
        const WindowRect& r = steps[i];
        DrawWindow(r.Top, r.Left, r.Bottom, r.Right, style, attribute, shadow, title);
    }
    explode = 0;
}
