// The main display (the program's home screen, redrawn from the design state)
// and the bottom-row services: status line, yes/no question, row eraser.
#include "ui/main_display.h"

#include <cmath>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/number_form.h"
#include "ui/makewind.h"

namespace {

int MainAttribute() {
    return TextAttribute(State.MainFore, State.MainBack);
}

// The main colours swapped, the foreground's brightness bit dropped.
int BannerAttribute() {
    return TextAttribute(State.MainBack, State.MainFore);
}

int MenuAttribute() {
    return TextAttribute(State.MenuFore, State.MenuBack);
}

// A value that is not a finite number is never shown; it counts as 0.
float Shown(float value) {
    return std::isfinite(value) ? value : 0.0f;
}

void Write(const std::string& text, int row, int column) {
    PutClipped(text, row, column, MainAttribute());
}

void Print(int row, int column, const std::string& picture,
           const std::vector<PictureValue>& values) {
    PlaceCursor(row, column);
    PrintUsing(picture, values);
}

std::string ElementLabel(int element) {
    if (element == 1) return "REF  ";
    if (element == 2) return "DRV  ";
    return "D" + std::to_string(element - 2);
}

constexpr const char* TableHeading = "ELEM  SPACING(M)  LENGTH(M)  DIAM.(M)";

}  // namespace

void DrawMainDisplay() {
    ShowCursor(false);
    SetColours(State.MainFore, State.MainBack, State.MainBorder);
    ClearScreen();

    std::string banner = " KORVANE  version 4.1";
    banner.resize(ScreenColumns, ' ');
    PutClipped(banner, 1, 1, BannerAttribute());

    Write("FILE: " + State.FileName, 3, 2);
    if (State.Design.LastSaved != "NONE") Write("LAST SAVED: " + State.Design.LastSaved, 3, 52);
    if (State.Design.Title != "NONE") Write("TITLE: " + State.Design.Title, 2, 2);
    if (State.Design.Source != "NONE") Write("SOURCE: " + State.Design.Source, 2, 52);
    if (State.Design.Comments != "NONE") Write("COMMENTS: " + State.Design.Comments, 4, 2);

    const float frequency = Shown(State.Design.Frequency);
    if (frequency != 0) {
        const std::string shown = "FREQUENCY: " + GeneralNumber(frequency);
        Write(shown, 5, 2);
        // The unit follows a number that reaches column 21.
        const int end = 2 + static_cast<int>(shown.size());
        Write(" MHz", 5, end > 21 ? end : 21);
        Write(TableHeading, 7, 1);
    }
    if (State.Design.ElementLength[13] != 0) Write(TableHeading, 7, 41);

    const float gain = Shown(State.Results.Gain);
    if (gain != 0) Print(5, 30, "GAIN: ####.## dBi", {gain});
    const float frontToBack = Shown(State.Results.FrontToBack);
    if (frontToBack != 0) Print(5, 50, "F/B:  ####.## dB", {frontToBack});
    const float zinReal = Shown(State.Results.ZinReal);
    if (zinReal != 0) {
        const float zinImag = Shown(State.Results.ZinImag);
        if (zinImag < 0) {
            Print(6, 30, "Z IN: ####.## - J ####.## OHMS", {zinReal, std::fabs(zinImag)});
        } else {
            Print(6, 30, "Z IN: ####.## + J ####.## OHMS", {zinReal, std::fabs(zinImag)});
        }
    }
    if (gain != 0 || frontToBack != 0 || zinReal != 0) Write(ResultsModelLine(), 6, 2);

    const float boomCorrection = Shown(State.BoomDiameter * State.BoomFactor);
    for (int element = 1; element <= MaxElements; ++element) {
        if (State.Design.ElementLength[element] == 0) continue;
        const bool rightHalf = element >= 13;
        const int row = rightHalf ? element - 4 : element + 8;
        const int column = rightHalf ? 41 : 1;
        Write(ElementLabel(element), row, column);
        Print(row, column + 7, "##.###", {Shown(State.Design.ElementSpacing[element])});
        Print(row, column + 19, "##.###",
              {Shown(State.Design.ElementLength[element] + boomCorrection)});
        Print(row, column + 29, "#.####", {Shown(State.Design.ElementDiameter[element])});
    }

    if (State.BoomDiameter != 0) {
        Print(21, 35, "BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
              {Shown(State.BoomDiameter), Shown(State.BoomFactor)});
    }
    if (!State.MatchType.empty() && State.MatchInductance > 0) {
        // No capacitor (a folded match): the series inductance the feed needs.
        Print(22, 1, "& MATCH - ARM LENGTH #.###(M)  SPACING .###(M)  NEEDS SERIES L #####.#(nH)",
              {State.MatchType, Shown(State.MatchArmLength), Shown(State.MatchArmSpacing),
               Shown(State.MatchInductance)});
    } else if (!State.MatchType.empty()) {
        Print(22, 1, "& MATCH - ARM LENGTH #.###(M)  SPACING .###(M) DIAM. .####(M)  C. ####(pF) ",
              {State.MatchType, Shown(State.MatchArmLength), Shown(State.MatchArmSpacing),
               Shown(State.MatchArmDiameter), Shown(State.MatchCapacitance)});
    }
}

void ShowStatus(const std::string& message) {
    PlaceCursor(25, 1);
    SetColours(State.MenuFore, State.MenuBack);
    PrintText(std::string(ScreenColumns, ' '));
    PlaceCursor(25, 5);
    PrintText(message);
    SetColours(State.MainFore, State.MainBack);
}

void HoldStatus() {
    PresentNow();
    HoldMilliseconds(1500);
}

void ShowRefusal(const std::string& message) {
    ShowStatus(message);
    TwoBeeps();
    HoldStatus();
}

bool RefusedAfterEvaluation() {
    const std::string problem = EvaluationProblem();
    if (problem.empty()) return false;
    ClearResults();
    ShowRefusal(problem);
    return true;
}

bool RefusedOutsideModel() {
    const std::string problem = ModelProblem();
    if (problem.empty()) return false;
    ShowRefusal(problem);
    return true;
}

int16_t AskYesNo(const std::string& question) {
    const std::string blankRow(ScreenColumns, ' ');
    PutClipped(blankRow, 25, 1, MenuAttribute());
    PutClipped("     " + question + " (Y/N) ", 25, 1, MenuAttribute());
    char answer = 0;
    while (answer != 'Y' && answer != 'N') {
        const std::string key = WaitKey();
        answer = key.size() == 1 ? UpperCase(key[0]) : 0;
    }
    PutClipped(blankRow, 25, 1, MenuAttribute());
    return answer == 'Y' ? True : False;
}

void ClearRows(int first, int last) {
    const std::string blankRow(ScreenColumns, ' ');
    for (int row = first; row <= last; ++row) PutClipped(blankRow, row, 1, MainAttribute());
}
