// The main display (the program's home screen, redrawn from the design state)
// and the bottom-row services: status line, yes/no question, row eraser.
#include "ui/main_display.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/version.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/number_form.h"
#include "ui/element_table.h"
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

// The texts of the display's numbers as last formatted, one entry for each
// place that shows numbers: a redraw formats again only the numbers that
// changed since (in an optimiser's trial one element's and the results).
// A picture's text depends on nothing but the picture and the values, so a
// kept text is the one formatting them again would give.
struct KeptNumbers {
    const char* Picture = nullptr;
    int Count = 0;
    float Values[2] = {};
    std::string Text;
};

// The places: the results, three per element, the boom line, the frequency.
constexpr int GainPlace = 0, FrontToBackPlace = 1, ImpedancePlace = 2, BoomPlace = 3;
constexpr int FirstElementPlace = 4;
constexpr int FrequencyPlace = FirstElementPlace + 3 * MaxElements;
KeptNumbers keptNumbers[FrequencyPlace + 1];

// Whether kept holds the text of these values in this picture; the values
// compared as bits.
bool Holds(const KeptNumbers& kept, const char* picture, const float* values, int count) {
    return kept.Picture == picture && kept.Count == count &&
           std::memcmp(kept.Values, values, sizeof(float) * static_cast<size_t>(count)) == 0;
}

void Keep(KeptNumbers& kept, const char* picture, const float* values, int count,
          std::string text) {
    kept.Picture = picture;
    kept.Count = count;
    std::memcpy(kept.Values, values, sizeof(float) * static_cast<size_t>(count));
    kept.Text = std::move(text);
}

// Print of a picture of one or two numbers, its text kept at place.
void PrintNumbers(int place, int row, int column, const char* picture, float first) {
    KeptNumbers& kept = keptNumbers[place];
    if (!Holds(kept, picture, &first, 1))
        Keep(kept, picture, &first, 1, FormatPicture(picture, {first}));
    PlaceCursor(row, column);
    PrintText(kept.Text);
}

void PrintNumbers(int place, int row, int column, const char* picture, float first, float second) {
    KeptNumbers& kept = keptNumbers[place];
    const float values[2] = {first, second};
    if (!Holds(kept, picture, values, 2)) {
        Keep(kept, picture, values, 2, FormatPicture(picture, {first, second}));
    }
    PlaceCursor(row, column);
    PrintText(kept.Text);
}

// The general form of the frequency, kept as the numbers are.
const std::string& FrequencyText(float frequency) {
    KeptNumbers& kept = keptNumbers[FrequencyPlace];
    static const char* const general = "general";
    if (!Holds(kept, general, &frequency, 1)) {
        Keep(kept, general, &frequency, 1, GeneralNumber(frequency));
    }
    return kept.Text;
}

}  // namespace

void DrawMainDisplay() {
    ShowCursor(false);
    SetColours(State.MainFore, State.MainBack, State.MainBorder);
    ClearScreen();

    static const std::string banner = [] {
        std::string text = VersionBanner;
        text.resize(ScreenColumns, ' ');
        return text;
    }();
    PutClipped(banner, 1, 1, BannerAttribute());

    Write("FILE: " + State.FileName, 3, 2);
    if (State.Design.LastSaved != "NONE") Write("LAST SAVED: " + State.Design.LastSaved, 3, 52);
    if (State.Design.Title != "NONE") Write("TITLE: " + State.Design.Title, 2, 2);
    if (State.Design.Source != "NONE") Write("SOURCE: " + State.Design.Source, 2, 52);
    if (State.Design.Comments != "NONE") Write("COMMENTS: " + State.Design.Comments, 4, 2);

    const float frequency = Shown(State.Design.Frequency);
    if (frequency != 0) {
        const std::string shown = "FREQUENCY: " + FrequencyText(frequency);
        Write(shown, 5, 2);
        // The unit follows a number that reaches column 21.
        const int end = 2 + static_cast<int>(shown.size());
        Write(" MHz", 5, end > 21 ? end : 21);
        Write(TableHeading, TableHeadingRow, ElementColumn(1));
    }
    if (State.Design.ElementLength[RightHalfFirst] != 0) {
        Write(TableHeading, TableHeadingRow, ElementColumn(RightHalfFirst));
    }

    const float gain = Shown(State.Results.Gain);
    if (gain != 0) PrintNumbers(GainPlace, 5, 30, "GAIN: ####.## dBi", gain);
    const float frontToBack = Shown(State.Results.FrontToBack);
    if (frontToBack != 0) PrintNumbers(FrontToBackPlace, 5, 50, "F/B:  ####.## dB", frontToBack);
    const float zinReal = Shown(State.Results.ZinReal);
    if (zinReal != 0) {
        const float zinImag = Shown(State.Results.ZinImag);
        PrintNumbers(
            ImpedancePlace, 6, 30,
            zinImag < 0 ? "Z IN: ####.## - J ####.## OHMS" : "Z IN: ####.## + J ####.## OHMS",
            zinReal, std::fabs(zinImag));
    }
    if (gain != 0 || frontToBack != 0 || zinReal != 0) Write(ResultsModelLine(), 6, 2);

    const float boomCorrection = Shown(State.BoomDiameter * State.BoomFactor);
    for (int element = 1; element <= MaxElements; ++element) {
        if (State.Design.ElementLength[element] == 0) continue;
        const int row = ElementRow(element);
        const int place = FirstElementPlace + 3 * (element - 1);
        Write(ElementLabel(element), row, ElementColumn(element));
        const auto value = [&](int which, float shown) {
            PrintNumbers(place + which, row, ElementValueColumn(element, which),
                         ElementValueFields[which].Picture, Shown(shown));
        };
        value(SpacingValue, State.Design.ElementSpacing[element]);
        value(LengthValue, State.Design.ElementLength[element] + boomCorrection);
        value(DiameterValue, State.Design.ElementDiameter[element]);
    }

    if (State.BoomDiameter != 0) {
        PrintNumbers(BoomPlace, 21, 35, "BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
                     Shown(State.BoomDiameter), Shown(State.BoomFactor));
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
    static const std::string blankRow(ScreenColumns, ' ');
    PrintText(blankRow);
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
