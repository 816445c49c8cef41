// FIELDS: one-line input fields. A prompt, then an entry area shown in reverse
// colours while the field has the keyboard; the exit key tells the caller how
// the field was left.
#include "ui/fields.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/console.h"
#include "platform/number_form.h"
#include "ui/makewind.h"

namespace {

// Runs one-line entry fields: draws a prompt and a value, collects keys until one ends the field
// or the area is full, then settles which value stands and redraws it in the normal colours.
// NumberField, IntegerField and TextField share the loop in Editor::Run, while NumberFieldKey has
// its own loop and takes no typing; both loops let EndingKey sort the keys. The initial value is
// only displayed, never loaded into the edit buffer, so typing replaces it and an empty buffer
// means it stays. A refused number also leaves the initial value in place.
enum class FieldKind { Number, Integer, Text };

// Which key ended the loop, and whether the typed text counts.
struct KeyOutcome {
    bool Ends = false;
    int ExitKey = 0;
    // False for Esc and Del: whatever was typed before them is dropped and the initial value
    // stands.
    bool TakeText = false;
};

// Enter, Esc and the editing and arrow keys end every editing field.
KeyOutcome EndingKey(const std::string& key) {
    if (key == "\r") return {true, KeyEnter, true};
    if (key == EscKeyText) return {true, KeyEsc, false};
    // An extended key arrives as two characters, a zero and then the scan code. The cast to
    // unsigned char keeps codes above 127 from turning negative before they are compared.
    if (key.size() == 2 && key[0] == '\0') {
        const int scan = static_cast<unsigned char>(key[1]);
        switch (scan) {
            case KeyIns:
            case KeyHome:
            case KeyEnd:
            case KeyDown:
            case KeyUp:
            case KeyLeft:
            case KeyRight:
                return {true, scan, true};
            case KeyDel:
                return {true, scan, false};
            default:
                break;
        }
    }
    // Ends stays false here, which leaves the key for the caller to take as a character or to
    // refuse with the tones.
    return {};
}

// The editing state of one call and the shared key loop.
struct Editor {
    int Row = 0;
    int EntryColumn = 0;
    int Width = 0;
    int Reverse = 0;
    FieldKind Kind = FieldKind::Text;

    std::string Typed;
    // One-based place of the next character. Between keys it equals Typed.size() + 1, and
    // CursorColumn equals EntryColumn + Position - 1; a change to one of the three has to move the
    // others with it.
    int Position = 1;
    int CursorColumn = 0;
    bool PointTyped = false;
    bool MinusTyped = false;
    int ExitKey = 0;
    bool TakeText = false;

    // Judges a character against what is already typed, so it must be asked before the character
    // is appended. A number takes one point anywhere but a minus only in first place: after "1",
    // "-" is refused.
    bool Accepts(char c) const {
        const unsigned char u = static_cast<unsigned char>(c);
        switch (Kind) {
            case FieldKind::Number:
                if (c >= '0' && c <= '9') return true;
                if (c == '.') return !PointTyped;
                if (c == '-') return Typed.empty() && !MinusTyped;
                return false;
            case FieldKind::Integer:
                if (c >= '0' && c <= '9') return true;
                if (c == '-') return Typed.empty() && !MinusTyped;
                return false;
            case FieldKind::Text:
                return u >= 32 && u <= 126;
        }
        return false;
    }

    // Needs the row, entry column, width, colours and kind set beforehand, and leaves its answer
    // in ExitKey, TakeText and Typed. It checks no range and does not redraw the final value; both
    // are left to the calling field.
    void Run() {
        Position = 1;
        CursorColumn = EntryColumn;
        for (;;) {
            const std::string key = WaitKey();
            const KeyOutcome ending = EndingKey(key);
            if (ending.Ends) {
                ExitKey = ending.ExitKey;
                TakeText = ending.TakeText;
                return;
            }
            if (key.size() == 1 && key[0] == KeyBackspace) {
                --CursorColumn;
                --Position;
                if (Position >= 1) {
                    // Blanks from the removed character to the end of the area. With width 6 and
                    // "12" typed, Position goes from 3 to 2 and 5 blanks are written from the
                    // second column on.
                    PutClipped(std::string(Width - Position + 1, ' '), Row, CursorColumn, Reverse);
                    if (!Typed.empty()) {
                        // Removing the point or the minus gives up its flag, so that it can be
                        // typed again.
                        if (Typed.back() == '.') PointTyped = false;
                        if (Typed.back() == '-') MinusTyped = false;
                        Typed.pop_back();
                    }
                } else {
                    // Backspace with nothing typed wipes the displayed initial value from the
                    // screen only. Typed is still empty, so leaving with Enter brings that value
                    // back.
                    Position = 1;
                    CursorColumn = EntryColumn;
                    PutClipped(std::string(Width, ' '), Row, EntryColumn, Reverse);
                }
                PlaceCursor(Row, CursorColumn, true);
                continue;
            }
            if (key.size() == 1 && Accepts(key[0])) {
                // The blanks after the character clear the rest of the area. On the first key this
                // is what removes the displayed initial value; at the last position rest is 0 and
                // just the character is written.
                const int rest = Width - Position;
                PutClipped(key + std::string(rest > 0 ? rest : 0, ' '), Row, CursorColumn, Reverse);
                Typed += key[0];
                ++CursorColumn;
                ++Position;
                if (key[0] == '.') PointTyped = true;
                if (key[0] == '-') MinusTyped = true;
                // A full area ends the field without Enter. With width 6 the sixth character moves
                // Position to 7, and the text counts as if entered.
                if (Position > Width) {
                    ExitKey = ExitFilled;
                    TakeText = true;
                    return;
                }
                PlaceCursor(Row, CursorColumn, true);
                continue;
            }
            ErrorTones();
        }
    }

    // False also when Enter or an arrow is pressed with nothing typed; the callers then keep the
    // initial value.
    bool HasTypedValue() const { return TakeText && !Typed.empty(); }
};

int NormalAttribute(int fore, int back) {
    return TextAttribute(fore, back);
}
// The foreground loses its brightness bit when it becomes the background.
int ReverseAttribute(int fore, int back) {
    return TextAttribute(back & 7, fore);
}

// Numeric value of typed text; a lone "-" or "." reads as 0.
double TypedNumber(const std::string& typed) {
    // strtod reads the longest numeric start, so "-.5" gives -0.5, and text without any digit
    // gives 0.
    const double value = std::strtod(typed.c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

// No NaN or infinity is ever printed.
float Shown(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

// Text already as long as width comes back whole, never cut, so a caller that needs an exact fit
// has to check the length first.
std::string PadTo(const std::string& text, int width) {
    if (static_cast<int>(text.size()) >= width) return text;
    return text + std::string(width - text.size(), ' ');
}

// The prompt, the initial text in the reverse entry area, and the key loop of
// the fixed-width fields (IntegerField, TextField).
Editor EditFixedWidth(FieldKind kind, const std::string& prompt, const std::string& shown, int row,
                      int column, int width, int fore, int back) {
    Editor editor;
    editor.Kind = kind;
    editor.Row = row;
    editor.EntryColumn = column + static_cast<int>(prompt.size());
    editor.Width = width;
    editor.Reverse = ReverseAttribute(fore, back);
    PutClipped(prompt, row, column, NormalAttribute(fore, back));
    PutClipped(PadTo(shown, width), row, editor.EntryColumn, editor.Reverse);
    PlaceCursor(row, editor.EntryColumn, true);
    editor.Run();
    return editor;
}

}  // namespace

void ErrorTones() {
    Tone(1000, 1);
    Tone(1500, 2);
    Tone(500, 1);
}

// The picture sets both the format and the number of characters that can be typed: "##.###" allows
// 6. With initial 5 and maximum 10, typing "12" and Enter gives result 5 and ExitInvalid; the same
// text left with End gives 5 and KeyEnd.
void NumberField(const std::string& prompt, float initial, int row, int column,
                 const std::string& picture, int fore, int back, float maximum, float minimum,
                 int& exitKey, float& result) {
    exitKey = 0;
    Editor editor;
    editor.Kind = FieldKind::Number;
    editor.Row = row;
    editor.EntryColumn = column + static_cast<int>(prompt.size());
    editor.Width = static_cast<int>(picture.size());
    editor.Reverse = ReverseAttribute(fore, back);

    PutClipped(prompt, row, column, NormalAttribute(fore, back));
    // PrintUsing takes no attribute, unlike PutClipped, so the reverse colours are made current
    // for the value and the normal ones restored after it.
    SetColours(back & 7, fore & 7);
    PlaceCursor(row, editor.EntryColumn);
    PrintUsing(picture, {Shown(initial)});
    SetColours(fore, back);
    PlaceCursor(row, editor.EntryColumn, true);

    editor.Run();
    exitKey = editor.ExitKey;

    // A number beyond float's range is out of range, never narrowed to infinity.
    float value = initial;
    // Tested apart from the limits because NaN compares false with both and would otherwise pass
    // as in range.
    bool inRange = std::isfinite(initial);
    if (editor.HasTypedValue()) {
        const double typed = TypedNumber(editor.Typed);
        inRange = std::fabs(typed) <= std::numeric_limits<float>::max();
        if (inRange) value = static_cast<float>(typed);
    }
    if (!inRange || value < minimum || value > maximum) {
        value = initial;
        // Esc, Del and End always leave: the value stays as it was (even one
        // outside the range, such as a value never filled in) and the key is
        // the caller's to act on.
        if (exitKey != ExitEsc && exitKey != KeyDel && exitKey != KeyEnd) exitKey = ExitInvalid;
    }
    result = value;

    SetColours(fore, back);
    PlaceCursor(row, editor.EntryColumn);
    // The picture limits just the display: ".12345" typed into "##.###" shows three decimals,
    // while result keeps the digits typed, to float precision.
    PrintUsing(picture, {Shown(value)});
    ShowCursor(false);
}

int16_t IntegerField(const std::string& prompt, int16_t initial, int row, int column, int width,
                     int fore, int back, int16_t maximum, int16_t minimum, int& exitKey) {
    exitKey = 0;
    const int entryColumn = column + static_cast<int>(prompt.size());
    const int normal = NormalAttribute(fore, back);
    const std::string shown = std::to_string(initial);
    // An initial value too wide for the area, such as 100 in width 2, is not edited: minimum is
    // shown and returned at once, with exitKey still 0 (ExitNotEdited).
    if (static_cast<int>(shown.size()) > width) {
        PutClipped(PadTo(std::to_string(minimum), width), row, entryColumn, normal);
        return minimum;
    }

    Editor editor =
        EditFixedWidth(FieldKind::Integer, prompt, shown, row, column, width, fore, back);
    exitKey = editor.ExitKey;

    // Compared before narrowing to 16 bits, so a number beyond them is out of range.
    double value = initial;
    if (editor.HasTypedValue()) value = RoundHalfEven(TypedNumber(editor.Typed));
    int16_t newValue = initial;
    // No exit key is exempt here, unlike in NumberField: an initial value outside the limits gives
    // ExitInvalid even after Esc.
    if (value < minimum || value > maximum) {
        exitKey = ExitInvalid;
    } else {
        newValue = static_cast<int16_t>(value);
    }

    PutClipped(PadTo(std::to_string(newValue), width), row, entryColumn, normal);
    return newValue;
}

std::string TextField(const std::string& prompt, const std::string& initial, int row, int column,
                      int width, int fore, int back, int& exitKey) {
    exitKey = 0;
    const int entryColumn = column + static_cast<int>(prompt.size());
    const int normal = NormalAttribute(fore, back);
    // Text that does not fit is not edited; the caller gets "ERROR" with exitKey 0, which tells it
    // from an "ERROR" the user typed.
    if (static_cast<int>(initial.size()) > width) {
        const std::string error = "ERROR";
        PutClipped(width > 5 ? PadTo(error, width) : error, row, entryColumn, normal);
        return error;
    }

    Editor editor =
        EditFixedWidth(FieldKind::Text, prompt, initial, row, column, width, fore, back);
    exitKey = editor.ExitKey;

    // Empty text cannot be entered over an initial one: with nothing typed, Enter returns initial.
    const std::string value = editor.HasTypedValue() ? editor.Typed : initial;
    PutClipped(PadTo(value, width), row, entryColumn, normal);
    return value;
}

// Shows the value as an open field but only waits for a key to leave it; digits and other
// characters just sound the tones. The value never changes, so the caller acts on the returned key
// alone.
int NumberFieldKey(const std::string& prompt, float value, int row, int column,
                   const std::string& picture, int fore, int back) {
    const int entryColumn = column + static_cast<int>(prompt.size());
    PutClipped(prompt, row, column, NormalAttribute(fore, back));
    SetColours(back & 7, fore & 7);
    PlaceCursor(row, entryColumn);
    PrintUsing(picture, {Shown(value)});
    SetColours(fore, back);
    PlaceCursor(row, entryColumn, true);

    int exitKey = 0;
    for (;;) {
        const std::string key = WaitKey();
        const KeyOutcome ending = EndingKey(key);
        // Ins ends the editing fields but not this one, where it is refused like a character.
        if (ending.Ends && ending.ExitKey != KeyIns) {
            exitKey = ending.ExitKey;
            break;
        }
        ErrorTones();
    }

    SetColours(fore, back);
    PlaceCursor(row, entryColumn);
    PrintUsing(picture, {Shown(value)});
    ShowCursor(true);
    return exitKey;
}
