// The optimisers of Calculate / Auto: the choice of the quantity to vary, the
// one-dimensional line search with its cancel check, and the commands built
// on them (gain, front-to-back ratio, side lobes, driven-element resonance).
#pragma once

#include <string>

#include "ui/linear_plot.h"

// The quantity a search varies: the frequency, or the spacing, length or
// diameter of element Element; None when nothing was chosen (cancelled).
enum class VariableKind { None, Frequency, Spacing, Length, Diameter };
struct SearchVariable {
    VariableKind Kind = VariableKind::None;
    int Element = 0;
};

// What a search maximises, read after each evaluation.
enum class MeritKind {
    Gain,         // GainRatio
    FrontToBack,  // FrontToBackRatio
    SideLobes,    // the weakest side lobe of Plane, scanned on the linear plot
    Reactance,    // 10000 - |ZinImag - TargetReactance|
};

struct SearchGoal {
    MeritKind Merit = MeritKind::Gain;
    float TargetReactance = 0;
    PlaneChoice Plane;
};

enum class SearchEnd {
    Finished,   // the parabolic finish was evaluated
    Cancelled,  // Esc: the last tried value stays with its results
    Stuck,      // no step either way stays inside the model: value unchanged
};

// The highlight walks the values of the main display with the arrow keys;
// any other key picks the field under it (Esc: kind None, the element kept).
// Clears the four results first; leaving the frequency field sets
// BoomDiameter to 0.
void SelectVariable(SearchVariable& variable);

// The cursor of SelectVariable: column 0..5, row 0..12 ((0, 0) the
// frequency), moved by one arrow key for a design of count elements.
struct FieldCursor {
    int Column = 0;
    int Row = 0;
};
FieldCursor MoveFieldCursor(FieldCursor cursor, int scan, int count);

// The status message, then one key read without waiting: true on Esc.
bool CancelRequested();

// The parabola through the merits one step h below x0, at x0 and one step
// above: its peak.
float ParabolicStep(float x0, float h, float yLow, float y0, float yHigh);

// Steps the variable down by h while the merit does not fall, then up, then
// one parabolic step; redraws after each evaluation (the side-lobe scan shows
// its linear plot instead) and checks for Esc after every step but the
// last. A step beyond the values a design may hold (core/design_limits.h)
// goes to the limit instead, and the search stops there; a step that would
// take the design outside the model, or that cannot change the stored value,
// counts as worse. The search ends on the best of its start, its steps and
// the parabolic point. The caller has run CalculateDesign.
struct SearchOutcome {
    SearchEnd End = SearchEnd::Finished;
    int Trials = 0;  // values evaluated, the parabolic finish included
};
SearchOutcome LineSearch(const SearchVariable& variable, float h, const SearchGoal& goal);

// The reactance a resonance run may aim at, ohms either way, and the status
// line when the one asked for lies beyond it.
constexpr float MaxReactance = 1000;
constexpr const char* ReactanceRangeMessage = " THE REACTANCE MUST BE -1000 TO 1000 OHMS ";

// The status line of a run that could not move.
constexpr const char* StuckMessage = " NO STEP KEEPS THE DESIGN VALID: NOTHING CHANGED ";

void MaximizeGain();
void MaximizeFrontToBack();
void MinimizeSideLobes();
void ResonateDrivenElement();

// The common run of the gain, front-to-back and side-lobe optimisers after
// their own dialog: selection, cancel check, first analysis, search.
void RunOptimiser(const SearchGoal& goal);
