// The design editor: every value of the design edited in place on the main
// display, one input field at a time, the exit key of each field choosing the
// next one.

#include "app/editor.h"

#include <string>

#include "core/design_file.h"
#include "core/design_limits.h"
#include "core/design_state.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/number_form.h"
#include "ui/element_table.h"
#include "ui/fields.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

// The last field line; element lines are 3..14.
constexpr int16_t LastLine = 14;

int MainAttribute() {
    return TextAttribute(State.MainFore, State.MainBack);
}

// The element of an element field, or 0 for the text and frequency fields and
// for a pair that names no field.
int FieldElement(int line, int column) {
    if (line < 3 || line > LastLine) return 0;
    if (column >= 0 && column <= 2) return line - 2;
    if (column >= 3 && column <= 5) return line + 10;
    return 0;
}

// Whether a (line, column) pair names a field the editor can open. Element
// fields are valid only for elements of the design.
bool ValidPosition(int line, int column) {
    if (line == 0) return column == 0 || column == 1;
    if (line == 1 || line == 2) return column == 0;
    int element = FieldElement(line, column);
    return element >= 1 && element <= State.Design.ElementCount;
}

// The spacing range of element e: between its neighbours, limits included;
// the reflector between 0 and the driven element.
void SpacingRange(int e, float& minimum, float& maximum) {
    int n = State.Design.ElementCount;
    if (e == 1) {
        minimum = MinDimension;
        maximum = n >= 2 ? State.Design.ElementSpacing[2] : 0;
    } else if (e < n) {
        minimum = State.Design.ElementSpacing[e - 1];
        maximum = State.Design.ElementSpacing[e + 1];
    } else {
        minimum = State.Design.ElementSpacing[e - 1];
        maximum = MaxDimension;
    }
}

bool ElementExists(int e) {
    return e >= 1 && e <= State.Design.ElementCount;
}

void SetPosition(int16_t& line, int16_t& column, int newLine, int newColumn) {
    line = static_cast<int16_t>(newLine);
    column = static_cast<int16_t>(newColumn);
}

// One run of the editor: the position, the element last opened and the boom
// correction taken on entry.
struct EditorRun {
    int16_t line = 0;
    int16_t column = 0;
    int16_t current = 0;
    float boomCorrection = 0;
    bool done = false;
    // The field just left started with a value outside its range (a value
    // never filled in, such as the spacing of an element Ins has just made).
    bool startOutside = false;
};

void GoTitle(EditorRun& run, bool clearCurrent) {
    SetPosition(run.line, run.column, 0, 0);
    if (clearCurrent) run.current = 0;
}

// Down from an element field: the next line in the same column, or TITLE
// after line 14 (the last line of a half) or after the last element.
void MoveDown(EditorRun& run, int element) {
    if (run.line + 1 > LastLine || element == State.Design.ElementCount) {
        GoTitle(run, true);
    } else {
        run.line++;
    }
}

// Up from an element field: the line above in the same column; from line 3 the
// left half goes to FREQUENCY and the right half to line 14 of the left half.
void MoveUp(EditorRun& run) {
    if (run.line > 3) {
        run.line--;
    } else if (run.column <= 2) {
        SetPosition(run.line, run.column, 2, 0);
        run.current = 0;
    } else {
        SetPosition(run.line, run.column, LastLine, run.column - 3);
        run.current = 12;
    }
}

// Left diameter, left by Enter or by filling it up: the next element's left
// spacing; after line 14 the right half's first spacing (or TITLE when the
// design has exactly 12 elements); TITLE after the last element.
void LeftDiameterNext(EditorRun& run) {
    int n = State.Design.ElementCount;
    int next = run.line + 1;
    if (next > LastLine) {
        if (n == 12) {
            GoTitle(run, false);
        } else {
            SetPosition(run.line, run.column, 3, 3);
        }
    } else if (next - 2 > n) {
        GoTitle(run, false);
    } else {
        SetPosition(run.line, run.column, next, 0);
    }
}

// Right diameter, left by Enter: the next element of the right half, or TITLE
// after line 14 or after the last element.
void RightDiameterEnter(EditorRun& run) {
    int next = run.line + 1;
    if (next > LastLine || !ElementExists(run.line + 11)) {
        GoTitle(run, false);
    } else {
        SetPosition(run.line, run.column, next, 3);
    }
}

// Right diameter, left by Right or by filling it up: the left spacing of the
// next line, or TITLE after line 14 or after the last element.
void RightDiameterRight(EditorRun& run) {
    int next = run.line + 1;
    if (next > LastLine || next - 2 > State.Design.ElementCount) {
        GoTitle(run, false);
    } else {
        SetPosition(run.line, run.column, next, 0);
    }
}

// Up from TITLE or SOURCE: the last element of the left half, in the given
// column (with no elements that is FREQUENCY, or no field at all).
void UpToLastElement(EditorRun& run, int column) {
    int n = State.Design.ElementCount;
    SetPosition(run.line, run.column, n > 12 ? LastLine : n + 2, column);
    run.current = static_cast<int16_t>(n);
}

void MoveFromTitle(EditorRun& run, int key) {
    int n = State.Design.ElementCount;
    switch (key) {
        case KeyUp:
            UpToLastElement(run, 0);
            break;
        case KeyDown:
            SetPosition(run.line, run.column, 1, 0);
            break;
        case KeyLeft:
            if (n > 12) {
                SetPosition(run.line, run.column, n - 10, 5);
            } else {
                SetPosition(run.line, run.column, n + 2, 2);
            }
            run.current = static_cast<int16_t>(n);
            break;
        case KeyEnter:
        case KeyRight:
        case ExitFilled:
            SetPosition(run.line, run.column, 0, 1);
            break;
        default:
            break;
    }
}

void MoveFromSource(EditorRun& run, int key) {
    switch (key) {
        case KeyUp:
            UpToLastElement(run, 1);
            break;
        case KeyLeft:
            SetPosition(run.line, run.column, 0, 0);
            break;
        case KeyEnter:
        case KeyDown:
        case KeyRight:
        case ExitFilled:
            SetPosition(run.line, run.column, 1, 0);
            break;
        default:
            break;
    }
}

void MoveFromComments(EditorRun& run, int key) {
    switch (key) {
        case KeyUp:
            SetPosition(run.line, run.column, 0, 0);
            break;
        case KeyLeft:
            SetPosition(run.line, run.column, 0, 1);
            break;
        case KeyEnter:
        case KeyDown:
        case KeyRight:
        case ExitFilled:
            SetPosition(run.line, run.column, 2, 0);
            break;
        default:
            break;
    }
}

void MoveFromFrequency(EditorRun& run, int key) {
    switch (key) {
        case KeyUp:
        case KeyLeft:
            SetPosition(run.line, run.column, 1, 0);
            break;
        case KeyEnter:
        case KeyDown:
        case KeyRight:
        case ExitFilled:
            if (State.Design.ElementCount != 0) {
                SetPosition(run.line, run.column, 3, 0);
            } else {
                GoTitle(run, false);
            }
            break;
        default:
            break;
    }
}

void MoveFromElementField(EditorRun& run, int key) {
    int element = FieldElement(run.line, run.column);
    int line = run.line;
    switch (run.column) {
        case 0:  // left spacing
            if (key == KeyEnter || key == KeyRight || key == ExitFilled) {
                run.column = 1;
            } else if (key == KeyUp) {
                MoveUp(run);
            } else if (key == KeyDown) {
                MoveDown(run, element);
            } else if (key == KeyLeft) {
                if (line == 3) {
                    SetPosition(run.line, run.column, 2, 0);
                } else {
                    SetPosition(run.line, run.column, line - 1, ElementExists(line + 9) ? 5 : 2);
                }
            }
            break;
        case 1:  // left length (stays on itself when filled up)
            if (key == KeyEnter || key == KeyRight) {
                run.column = 2;
            } else if (key == KeyUp) {
                MoveUp(run);
            } else if (key == KeyDown) {
                MoveDown(run, element);
            } else if (key == KeyLeft) {
                run.column = 0;
            }
            break;
        case 2:  // left diameter
            if (key == KeyEnter || key == ExitFilled) {
                LeftDiameterNext(run);
            } else if (key == KeyUp) {
                MoveUp(run);
            } else if (key == KeyDown) {
                MoveDown(run, element);
            } else if (key == KeyLeft) {
                run.column = 1;
            } else if (key == KeyRight) {
                if (ElementExists(element + 12)) {
                    run.column = 3;
                } else if (line + 1 > LastLine || element == State.Design.ElementCount) {
                    GoTitle(run, false);
                } else {
                    SetPosition(run.line, run.column, line + 1, 0);
                }
            }
            break;
        case 3:  // right spacing
        case 4:  // right length
            if (key == KeyEnter || key == KeyRight || key == ExitFilled) {
                run.column++;
            } else if (key == KeyUp) {
                MoveUp(run);
            } else if (key == KeyDown) {
                MoveDown(run, element);
            } else if (key == KeyLeft) {
                run.column--;
            }
            break;
        case 5:  // right diameter
            if (key == KeyEnter) {
                RightDiameterEnter(run);
            } else if (key == KeyRight || key == ExitFilled) {
                RightDiameterRight(run);
            } else if (key == KeyUp) {
                MoveUp(run);
            } else if (key == KeyDown) {
                MoveDown(run, element);
            } else if (key == KeyLeft) {
                run.column = 4;
            }
            break;
        default:
            break;
    }
}

// Ins on FREQUENCY: a design without elements gets its reflector; a design
// that has elements is left as it is.
void InsertFirstElement(EditorRun& run) {
    if (State.Design.ElementCount != 0) return;
    State.Design.ElementCount = 1;
    run.current = 1;
    State.Design.ElementSpacing[1] = 0;
    State.Design.ElementLength[1] = 0;
    State.Design.ElementDiameter[1] = 0;
    DrawMainDisplay();
    SetPosition(run.line, run.column, 3, 0);
    PutText("REF", 9, 1, MainAttribute());
}

// A text field for a text of the design. A text longer than the field (from a
// file written elsewhere) is offered cut to the field's width and kept whole
// unless something else is typed, so passing over the field loses nothing.
std::string EditText(const std::string& prompt, const std::string& text, int row, int column,
                     int width, int& key) {
    if (static_cast<int>(text.size()) <= width) {
        return TextField(prompt, text, row, column, width, State.MainFore, State.MainBack, key);
    }
    const std::string shown = text.substr(0, width);
    std::string result =
        TextField(prompt, shown, row, column, width, State.MainFore, State.MainBack, key);
    return result == shown ? text : result;
}

// Opens the field at the current position, stores its value and returns its
// exit key.
int EditField(EditorRun& run) {
    int fore = State.MainFore;
    int back = State.MainBack;
    int key = 0;
    run.startOutside = false;
    if (run.line == 0 && run.column == 0) {
        State.Design.Title = EditText("TITLE: ", State.Design.Title, 2, 2, 40, key);
        return key;
    }
    if (run.line == 0) {
        State.Design.Source = EditText("SOURCE: ", State.Design.Source, 2, 52, 20, key);
        return key;
    }
    if (run.line == 1) {
        State.Design.Comments = EditText("COMMENTS: ", State.Design.Comments, 4, 2, 60, key);
        return key;
    }
    float result = 0;
    if (run.line == 2) {
        run.startOutside = !WithinFrequencies(State.Design.Frequency);
        // The main display's number can be wider than the field's picture
        // (" 144.9996" against " 145.000"): what the field does not cover is
        // blanked, so that no digit of it stands beside the field's figure.
        if (State.Design.Frequency != 0) {
            const size_t shown = GeneralNumber(State.Design.Frequency).size();
            if (shown > 8) {
                PutText(std::string(shown - 8, ' '), 5, 13 + 8, TextAttribute(fore, back));
            }
        }
        NumberField("FREQUENCY: ", State.Design.Frequency, 5, 2, "####.###", fore, back, MaxFrequency,
                    MinFrequency, key, result);
        if (result != State.Design.Frequency) {
            State.BoomDiameter = 0;
            run.boomCorrection = 0;
            State.Design.Frequency = result;
            DrawMainDisplay();
        }
        return key;
    }

    int element = FieldElement(run.line, run.column);
    run.current = static_cast<int16_t>(element);
    const int row = ElementRow(element);
    const auto column = [element](int value) { return ElementValueColumn(element, value); };
    const auto picture = [](int value) { return ElementValueFields[value].Picture; };
    switch (run.column % 3) {
        case 0: {
            float minimum = 0, maximum = 0;
            SpacingRange(element, minimum, maximum);
            // Neighbours out of order (a design read from a file) leave no
            // value between them. The field then takes nothing new but keeps
            // its value, so the user can move on and mend the neighbours
            // instead of being held in the field for good.
            if (minimum > maximum) minimum = maximum = State.Design.ElementSpacing[element];
            run.startOutside = !(State.Design.ElementSpacing[element] >= minimum &&
                                 State.Design.ElementSpacing[element] <= maximum);
            NumberField("", State.Design.ElementSpacing[element], row, column(SpacingValue),
                        picture(SpacingValue), fore, back, maximum, minimum, key, result);
            State.Design.ElementSpacing[element] = result;
            break;
        }
        case 1: {
            float shown = State.Design.ElementLength[element] + run.boomCorrection;
            run.startOutside = !WithinDimensions(shown);
            NumberField("", shown, row, column(LengthValue), picture(LengthValue), fore, back,
                        MaxDimension, MinDimension, key, result);
            // A length left as it was keeps its stored value exactly.
            if (result != shown) State.Design.ElementLength[element] = result - run.boomCorrection;
            break;
        }
        default:
            run.startOutside = !WithinDimensions(State.Design.ElementDiameter[element]);
            NumberField("", State.Design.ElementDiameter[element], row, column(DiameterValue),
                        picture(DiameterValue), fore, back, MaxDimension, MinDimension, key, result);
            State.Design.ElementDiameter[element] = result;
            break;
    }
    return key;
}

void ActOnKey(EditorRun& run, int key) {
    bool elementField = run.line >= 3;
    bool textField = run.line <= 1;
    switch (key) {
        case KeyEsc:
            // Esc keeps the field open for another try; on a field that
            // started outside its range it lets the user move on instead.
            if (!run.startOutside) return;
            key = KeyEnter;
            break;
        case KeyHome:
            EditHelp();
            return;
        case KeyEnd:
            run.done = true;
            return;
        case ExitInvalid:
            if (!textField) {
                ShowRefusal(" ILEGAL VALUE TRY AGAIN");
            }
            return;
        case KeyIns:
            if (elementField) {
                InsertElement(run.line, run.column, run.current);
            } else if (run.line == 2) {
                InsertFirstElement(run);
            }
            return;
        case KeyDel:
            if (elementField) DeleteElement(run.line, run.column, run.current);
            return;
        default:
            break;
    }
    if (run.line == 0 && run.column == 0) {
        MoveFromTitle(run, key);
    } else if (run.line == 0) {
        MoveFromSource(run, key);
    } else if (run.line == 1) {
        MoveFromComments(run, key);
    } else if (run.line == 2) {
        MoveFromFrequency(run, key);
    } else {
        MoveFromElementField(run, key);
    }
}

// The spacing field of an element: the left half for 1..12, the right for 13..24.
void PositionOnSpacing(int16_t& line, int16_t& column, int element) {
    if (element > 12) {
        SetPosition(line, column, element - 10, 3);
    } else {
        SetPosition(line, column, element + 2, 0);
    }
}

}  // namespace

void EditDesign() {
    ClearResults();
    State.MatchType.clear();
    EditorRun run;
    run.boomCorrection = State.BoomDiameter * State.BoomFactor;
    // The design as the editor found it, to tell whether the session changed it.
    const std::string before = WriteDesignFile({State.Design, State.Results});
    DrawMainDisplay();
    while (!run.done) {
        ShowStatus(" USE THE ARROW KEYS TO MOVE , THE HOME KEY GIVES MORE HELP ");
        if (!ValidPosition(run.line, run.column)) {
            ShowStatus("ERROR");
            break;
        }
        int key = EditField(run);
        ActOnKey(run, key);
    }
    if (WriteDesignFile({State.Design, State.Results}) != before) MarkDesignChanged();
}

void InsertElement(int16_t& line, int16_t& column, int16_t& current) {
    int n = State.Design.ElementCount;
    if (n >= MaxElements) {
        ShowRefusal(" 24 ELEMENTS MAXIMUM ");
        return;
    }
    if (current < 1 || current > n || State.Design.ElementLength[current] == 0 ||
        State.Design.ElementDiameter[current] == 0 ||
        (current != 1 && State.Design.ElementSpacing[current] == 0)) {
        ShowRefusal(" ALL VALUES MUST BE VALID BEFORE ANOTHER INSERT ");
        return;
    }
    for (int i = n; i >= current + 1; --i) {
        State.Design.ElementSpacing[i + 1] = State.Design.ElementSpacing[i];
        State.Design.ElementLength[i + 1] = State.Design.ElementLength[i];
        State.Design.ElementDiameter[i + 1] = State.Design.ElementDiameter[i];
    }
    State.Design.ElementCount = static_cast<int16_t>(n + 1);
    current++;
    State.Design.ElementSpacing[current] = 0;
    State.Design.ElementLength[current] = 0;
    State.Design.ElementDiameter[current] = 0;
    DrawMainDisplay();
    PositionOnSpacing(line, column, current);
    // The label alone: the cells after it keep the colours the display gave them.
    std::string label = ElementLabel(current);
    label.erase(label.find_last_not_of(' ') + 1);
    PutText(label, ElementRow(current), ElementColumn(current), MainAttribute());
}

void DeleteElement(int16_t& line, int16_t& column, int16_t& current) {
    int n = State.Design.ElementCount;
    if (current == 1 || current == 2) {
        ShowRefusal(" CAN'T DELETE THIS ");
        return;
    }
    if (current < 1 || current > n) return;
    for (int i = current; i < n; ++i) {
        State.Design.ElementSpacing[i] = State.Design.ElementSpacing[i + 1];
        State.Design.ElementLength[i] = State.Design.ElementLength[i + 1];
        State.Design.ElementDiameter[i] = State.Design.ElementDiameter[i + 1];
    }
    State.Design.ElementSpacing[n] = 0;
    State.Design.ElementLength[n] = 0;
    State.Design.ElementDiameter[n] = 0;
    State.Design.ElementCount = static_cast<int16_t>(n - 1);
    if (current > State.Design.ElementCount) current = State.Design.ElementCount;
    PositionOnSpacing(line, column, current);
    DrawMainDisplay();
}

void EditHelp() {
    int16_t explode = 1, shadow = 1;
    MakeWindow(5, 20, 20, 60, 1, State.PopFore, State.PopBack, explode, shadow, "EDIT WINDOW HELP");
    static const char* const lines[] = {
        " KEY FUNCTIONS IN EDIT:        ", "                               ",
        "  ESC - ABORT CHANGE           ", "  END - END EDIT SESSION       ",
        "  HOME - GET THIS HELP SCREEN  ", "  ARROWS - MOVE TO NEW FIELD   ",
        "  ENTER - MOVE TO NEXT         ", "  INS - INSERT A NEW ELEMENT   ",
        "        AFTER THE CURRENT ONE  ", "  DEL - DELETE CURRENT ELEMENT ",
        "                               ",
    };
    int attribute = TextAttribute(State.PopFore, State.PopBack);
    int row = 7;
    for (const char* text : lines) PutText(text, row++, 25, attribute);
    PutText("  HIT ANY KEY TO CONTINUE      ", 18, 25, SwappedAttribute(State.MainFore, 0));
    WaitKey();
    DrawMainDisplay();
}
