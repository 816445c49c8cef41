// The optimisers of Calculate / Auto. Each varies one quantity of the design
// by a line search: fixed steps down while the figure of merit does not fall,
// fixed steps up while it rises, then one parabolic step. After a change of a
// length or a diameter only that element is formed again, so each trial is a
// quick evaluation; the frequency needs a full one.
#include "tools/optimiser.h"

#include <algorithm>
#include <cmath>

#include "core/design_limits.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "engine/side_lobes.h"
#include "platform/console.h"
#include "platform/services.h"
#include "ui/element_table.h"
#include "ui/fields.h"
#include "ui/linear_plot.h"
#include "ui/main_display.h"
#include "ui/makewind.h"

namespace {

int ElementOf(FieldCursor cursor) {
    return cursor.Column < 3 ? cursor.Row : cursor.Row + RightHalfFirst - 1;
}

// The field of the selection grid: the prompt, screen place and picture.
struct GridField {
    const char* Prompt;
    int Row;
    int Column;
    const char* Picture;
};

GridField FieldAt(FieldCursor cursor) {
    if (cursor.Column == 0 && cursor.Row == 0) return {"FREQUENCY: ", 5, 2, "####.###"};
    const int element = ElementOf(cursor);
    const int value = cursor.Column % 3;
    return {"", ElementRow(element), ElementValueColumn(element, value),
            ElementValueFields[value].Picture};
}

bool InsideGrid(FieldCursor cursor) {
    if (cursor.Row == 0) return cursor.Column == 0;
    return cursor.Column >= 0 && cursor.Column <= 5 && cursor.Row >= 1 && cursor.Row <= 12;
}

// The value under the cursor as the main display shows it: lengths with the
// boom correction added.
float ShownValue(FieldCursor cursor) {
    if (cursor.Row == 0) return State.Design.Frequency;
    const int e = ElementOf(cursor);
    switch (cursor.Column % 3) {
        case 0:
            return State.Design.ElementSpacing[e];
        case 1:
            return State.Design.ElementLength[e] + State.BoomDiameter * State.BoomFactor;
        default:
            return State.Design.ElementDiameter[e];
    }
}

VariableKind KindOf(FieldCursor cursor) {
    if (cursor.Row == 0) return VariableKind::Frequency;
    static const VariableKind kinds[] = {VariableKind::Spacing, VariableKind::Length,
                                         VariableKind::Diameter};
    return kinds[cursor.Column % 3];
}

float& VariableRef(const SearchVariable& variable) {
    switch (variable.Kind) {
        case VariableKind::Spacing:
            return State.Design.ElementSpacing[variable.Element];
        case VariableKind::Length:
            return State.Design.ElementLength[variable.Element];
        case VariableKind::Diameter:
            return State.Design.ElementDiameter[variable.Element];
        default:
            return State.Design.Frequency;
    }
}

// The evaluation of the variable's kind after a change.
void EvaluateVariable(const SearchVariable& variable) {
    switch (variable.Kind) {
        case VariableKind::Frequency:
            CalculateDesign();
            break;
        case VariableKind::Length:
        case VariableKind::Diameter:
            QuickEvaluateResized(variable.Element);
            break;
        default:
            QuickEvaluate();
            break;
    }
}

// The values the variable may take: those a design may hold, so that every
// design a search leaves can be edited, saved and opened again. A length is
// held as stored and edited as shown (with the boom correction added): both
// stay within the limits.
void VariableLimits(const SearchVariable& variable, float& lowest, float& highest) {
    lowest = MinDimension;
    highest = MaxDimension;
    if (variable.Kind == VariableKind::Frequency) {
        lowest = MinFrequency;
        highest = MaxFrequency;
    } else if (variable.Kind == VariableKind::Length) {
        const float correction = State.BoomDiameter * State.BoomFactor;
        lowest = std::max(MinDimension, MinDimension - correction);
        highest = std::min(MaxDimension, MaxDimension - correction);
    }
}

// The frames of a side-lobe run. Each trial draws its plot and goes back to
// a cleared text screen with the cancel message, far faster than a terminal
// shows frames: the whole plot of a trial and the message screen take turns,
// each let out once the other has stood for TrialFrameMs, so that both are
// seen however fast the trials follow each other.
constexpr long long TrialFrameMs = 50;
struct TrialFrames {
    bool PlotNext = true;
    long long Shown = 0;  // when the last of them went out (MillisecondClock)
};
TrialFrames trialFrames;

bool TrialFrameDue(bool plot) {
    return trialFrames.PlotNext == plot && MillisecondClock() - trialFrames.Shown >= TrialFrameMs;
}

void TrialFrameShown() {
    trialFrames.PlotNext = !trialFrames.PlotNext;
    trialFrames.Shown = MillisecondClock();
}

// The figure of merit of the last evaluation. The side-lobe scan draws its
// linear plot when shown, otherwise it only counts.
float MeritOf(const SearchGoal& goal, bool shown = true) {
    switch (goal.Merit) {
        case MeritKind::FrontToBack:
            return State.FrontToBackRatio;
        case MeritKind::Reactance:
            return 10000 - std::fabs(State.Results.ZinImag - goal.TargetReactance);
        case MeritKind::SideLobes: {
            float worst = 0;
            if (shown) {
                const bool due = TrialFrameDue(true);
                ShowSideLobeScan(goal.Plane, worst, due);
                if (due) TrialFrameShown();
            } else {
                SideLobeScan(goal.Plane.Which, worst);
            }
            return worst;
        }
        default:
            return State.GainRatio;
    }
}

// The main display of a trial. Frames are held while it is redrawn: the
// presenter lets the run's frames out at its key checks, each a whole
// screen.
void Redraw() {
    HoldFrames(true);
    DrawMainDisplay();
    HoldFrames(false);
}

// One trial of a stepping phase: the value, taken to the nearest limit when
// it lies beyond one, stored, evaluated and shown (the main display, or the
// side-lobe scan's plot), and its merit. False, with nothing evaluated, when
// the value would take the design outside the model or is no change from the
// best value (the search has reached a limit).
bool TryStep(const SearchVariable& variable, float& value, float best, const SearchGoal& goal,
             float& merit) {
    float& stored = VariableRef(variable);
    const float before = stored;
    if (!std::isfinite(value)) return false;
    float lowest = 0, highest = 0;
    VariableLimits(variable, lowest, highest);
    value = std::clamp(value, lowest, highest);
    if (value == best) return false;
    stored = value;
    if (!ModelProblem().empty()) {
        stored = before;
        return false;
    }
    MarkDesignChanged();
    EvaluateVariable(variable);
    if (!EvaluationProblem().empty()) {
        // Results the model cannot stand by count as worse.
        stored = before;
        EvaluateVariable(variable);
        return false;
    }
    if (goal.Merit != MeritKind::SideLobes) Redraw();
    merit = MeritOf(goal);
    return std::isfinite(merit);
}

// The variable back at a value inside the model, evaluated and shown.
void SettleAt(const SearchVariable& variable, float value) {
    VariableRef(variable) = value;
    EvaluateVariable(variable);
    Redraw();
}

}  // namespace

FieldCursor MoveFieldCursor(FieldCursor cursor, int scan, int count) {
    const FieldCursor frequency{0, 0};
    const int c = cursor.Column, r = cursor.Row;
    auto exists = [count](int e) { return e >= 1 && e <= count; };
    if (c == 0 && r == 0) {
        switch (scan) {
            case KeyUp:
                return {0, count < 12 ? count : 12};
            case KeyLeft:
                return count > 12 ? FieldCursor{5, count - 12} : FieldCursor{2, count};
            default:
                return {0, 1};
        }
    }
    const int e = ElementOf(cursor);
    // Down, and Right past the last field of a row: the next row, or the
    // frequency after row 12 or the last element.
    const FieldCursor nextRow = (r == 12 || e == count) ? frequency : FieldCursor{c, r + 1};
    switch (scan) {
        case KeyUp:
            if (r > 1) return {c, r - 1};
            return c < 3 ? frequency : FieldCursor{c - 3, 12};
        case KeyDown:
            return nextRow;
        case KeyLeft:
            if (c > 0) return {c - 1, r};
            if (r - 1 == 0) return frequency;
            return exists(r - 1 + 12) ? FieldCursor{5, r - 1} : FieldCursor{2, r - 1};
        case KeyRight:
            if (c == 2) {
                if (exists(r + 12)) return {3, r};
                return (r == 12 || e == count) ? frequency : FieldCursor{0, r + 1};
            }
            if (c == 5) return (r + 1 > 12 || count < r + 1) ? frequency : FieldCursor{0, r + 1};
            return {c + 1, r};
        default:
            return cursor;
    }
}

void SelectVariable(SearchVariable& variable) {
    ClearResults();
    DrawMainDisplay();
    variable = {};
    FieldCursor cursor;
    for (;;) {
        ShowStatus(" SELECT A FIELD TO VARY USING THE ARROW KEYS , ENTER TO SELECT ");
        if (!InsideGrid(cursor)) {
            ShowStatus("ERROR");
            variable.Kind = VariableKind::None;
            return;
        }
        const GridField field = FieldAt(cursor);
        const int key = NumberFieldKey(field.Prompt, ShownValue(cursor), field.Row, field.Column,
                                       field.Picture, State.MainFore, State.MainBack);
        if (key == KeyUp || key == KeyDown || key == KeyLeft || key == KeyRight) {
            cursor = MoveFieldCursor(cursor, key, State.Design.ElementCount);
            continue;
        }
        variable.Kind = KindOf(cursor);
        variable.Element = cursor.Row == 0 ? 0 : ElementOf(cursor);
        if (variable.Kind == VariableKind::Frequency) {
            State.BoomDiameter = 0;
            DrawMainDisplay();
        }
        if (key == KeyEsc) variable.Kind = VariableKind::None;
        return;
    }
}

bool CancelRequested() {
    HoldFrames(true);
    ShowStatus("CALCULATING - HIT ESC AND WAIT TO CANCEL");
    HoldFrames(false);
    return CheckKey() == EscKeyText;
}

namespace {

// The cancel check after a trial. In a side-lobe run the message stands on
// the screen the scan cleared, and goes out when its turn has come.
bool CancelAfterTrial(const SearchGoal& goal) {
    if (goal.Merit != MeritKind::SideLobes) return CancelRequested();
    HoldFrames(true);
    ShowStatus("CALCULATING - HIT ESC AND WAIT TO CANCEL");
    HoldFrames(false);
    if (TrialFrameDue(false)) {
        PresentNow();
        TrialFrameShown();
    }
    return CheckKey() == EscKeyText;
}

}  // namespace

float ParabolicStep(float x0, float h, float yLow, float y0, float yHigh) {
    const float denominator = 2 * yLow - 4 * y0 + 2 * yHigh;
    const float value = x0 + h * (yLow - yHigh) / denominator;
    return std::isfinite(value) ? value : x0;
}

SearchOutcome LineSearch(const SearchVariable& variable, float h, const SearchGoal& goal) {
    SearchOutcome outcome;
    trialFrames = TrialFrames();
    const float start = VariableRef(variable);
    float x0 = start;
    float y0 = MeritOf(goal);
    float yLow = 0, yHigh = 0;
    bool lowKnown = false, highKnown = false;
    // A side whose step leaves the model: its merit counts as the worst.
    bool lowBlocked = false, highBlocked = false;

    while (!lowKnown) {
        float trial = VariableRef(variable) - h;
        float y = 0;
        const bool inside = TryStep(variable, trial, x0, goal, y);
        if (inside) ++outcome.Trials;
        if (!inside) {
            lowKnown = lowBlocked = true;
            SettleAt(variable, x0);
        } else if (y < y0) {
            lowKnown = true;
            yLow = y;
        } else {
            x0 = trial;
            y0 = y;
        }
        if (CancelAfterTrial(goal)) {
            outcome.End = SearchEnd::Cancelled;
            return outcome;
        }
    }
    while (!highKnown) {
        float trial = x0 + h;
        float y = 0;
        const bool inside = TryStep(variable, trial, x0, goal, y);
        if (inside) ++outcome.Trials;
        if (!inside) {
            highKnown = highBlocked = true;
            SettleAt(variable, x0);
        } else if (y < y0) {
            highKnown = true;
            yHigh = y;
        } else {
            yLow = y0;
            lowBlocked = false;
            x0 = trial;
            y0 = y;
        }
        if (CancelAfterTrial(goal)) {
            outcome.End = SearchEnd::Cancelled;
            return outcome;
        }
    }

    // The parabolic finish, kept only when it is no worse than the best value
    // tried (the start or a step); otherwise the search ends on that value.
    // The side-lobe scan of the finish only counts: the main display follows.
    float final = x0;
    if (!lowBlocked && !highBlocked) {
        float lowest = 0, highest = 0;
        VariableLimits(variable, lowest, highest);
        final = std::clamp(ParabolicStep(x0, h, yLow, y0, yHigh), lowest, highest);
    }
    float& stored = VariableRef(variable);
    stored = final;
    if (final != x0 && ModelProblem().empty()) {
        MarkDesignChanged();
        EvaluateVariable(variable);
        ++outcome.Trials;
        const float y = EvaluationProblem().empty() ? MeritOf(goal, false) : 0;
        if (!(EvaluationProblem().empty() && std::isfinite(y) && y >= y0)) SettleAt(variable, x0);
        else Redraw();
    } else {
        SettleAt(variable, x0);
        ++outcome.Trials;
    }
    if (lowBlocked && highBlocked && x0 == start) outcome.End = SearchEnd::Stuck;
    return outcome;
}

namespace {

void EndOfSearch(const SearchOutcome& outcome) {
    if (outcome.End == SearchEnd::Stuck) ShowRefusal(StuckMessage);
}

// What a calculation (Basic) refuses, an optimiser refuses before it asks
// anything: a design outside the model, or one whose results the model
// cannot stand by (a negative input resistance). For the latter the design is
// evaluated and refused as Basic refuses it, its results cleared; a design
// whose results stand is left as it was (results, match and all).
bool RefusedBeforeRun() {
    if (RefusedOutsideModel()) return true;
    const DesignState kept = State;
    CalculateDesign();
    const std::string problem = EvaluationProblem();
    if (problem.empty()) {
        State = kept;
        return false;
    }
    ClearResults();
    DrawMainDisplay();
    ShowRefusal(problem);
    return true;
}

}  // namespace

void RunOptimiser(const SearchGoal& goal) {
    DrawMainDisplay();
    SearchVariable variable;
    SelectVariable(variable);
    if (CancelRequested()) return;
    if (variable.Kind == VariableKind::Spacing && variable.Element == 1) {
        DrawMainDisplay();
        return;
    }
    if (variable.Kind == VariableKind::None) return;
    const float h = VariableRef(variable) / 20;
    CalculateDesign();
    EndOfSearch(LineSearch(variable, h, goal));
}

void MaximizeGain() {
    if (!DesignPresent() || RefusedBeforeRun()) return;
    RunOptimiser({MeritKind::Gain, 0, {}});
}

void MaximizeFrontToBack() {
    if (!DesignPresent() || RefusedBeforeRun()) return;
    RunOptimiser({MeritKind::FrontToBack, 0, {}});
}

void MinimizeSideLobes() {
    if (!DesignPresent() || RefusedBeforeRun()) return;
    int16_t explode = True, shadow = True;
    MakeWindow(10, 20, 15, 60, 1, State.PopFore, State.PopBack, explode, shadow,
               "SIDE LOBE MINIMIZE");
    SearchGoal goal{MeritKind::SideLobes, 0, {}};
    for (;;) {
        int exitKey = 0;
        const std::string typed =
            TextField("PLAIN (E OR H)  : ", "H", 14, 25, 1, State.PopFore, State.PopBack, exitKey);
        if (exitKey == ExitEsc || exitKey == ExitInvalid) return;
        if (ReadPlaneLetter(typed, goal.Plane)) break;
    }
    RunOptimiser(goal);
}

void ResonateDrivenElement() {
    if (!DesignPresent() || RefusedBeforeRun()) return;
    int16_t explode = True, shadow = True;
    MakeWindow(10, 20, 15, 65, 1, State.PopFore, State.PopBack, explode, shadow, "RESONATE");
    int exitKey = 0;
    float target = 0;
    NumberField("APPROX. RESIDUAL REACTANCE (OHMS) : ", 0, 13, 22, "####.#", State.PopFore,
                State.PopBack, MaxReactance, -MaxReactance, exitKey, target);
    if (exitKey == ExitEsc) return;
    if (exitKey == ExitInvalid) {
        ShowRefusal(ReactanceRangeMessage);
        return;
    }
    const SearchVariable variable{VariableKind::Length, 2};
    const float h = State.Design.ElementLength[2] / 100;
    CalculateDesign();
    EndOfSearch(LineSearch(variable, h, {MeritKind::Reactance, target, {}}));
}
