/*
 * Starts the program and drives it through nested menus. RunKorvane calls StartUp and then
 * MainLoop, which is RunMenu on the main menu. RunMenu takes a menu's items from LayoutOf, reads a
 * letter through ShowMenu and hands it to RunChoice, which runs a command or calls RunMenu again
 * for a submenu. A false from RunChoice ends that loop, and control returns to the menu above. The
 * commands are called without arguments and share the design and options through State, so StartUp
 * has to come before any menu.
 */
#include "app/menus.h"

#include <string>
#include <vector>

#include "app/editor.h"
#include "app/error_handler.h"
#include "app/file_commands.h"
#include "app/help_viewer.h"
#include "app/options.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "plots/frequency_sweep.h"
#include "plots/matched_sweep.h"
#include "plots/polar_plot.h"
#include "plots/side_lobe_plot.h"
#include "tools/effective_diameter.h"
#include "tools/matching.h"
#include "tools/optimiser.h"
#include "tools/scale_boom.h"
#include "ui/main_display.h"
#include "ui/menubar.h"

namespace {

constexpr int MenuRow = 24;
constexpr int MenuColumn = 5;

// MenuBar hands the choice back through its last argument. The colours are read from State on each
// call, so a change made in the options dialog shows the next time a bar is drawn.
std::string ShowMenu(int gap, const std::vector<MenuItem>& items) {
    std::string result;
    MenuBar(MenuRow, MenuColumn, gap, State.MenuFore, State.MenuBack, items, result);
    return result;
}

}  // namespace

void RunKorvane() {
    StartUp();
    AnnounceRescuedDesigns();
    MainLoop();
    ClearScreen();
}

void RunKorvane(const std::string& designFile) {
    StartUp();
    AnnounceRescuedDesigns();
    // The home screen stands behind the reason when the file cannot be read.
    DrawMainDisplay();
    // This has to follow StartUp, which resets the design: in the other order the reset would
    // discard the file just opened.
    OpenDesignNamed(designFile);
    MainLoop();
    ClearScreen();
}

void StartUp() {
    // The handler goes in first because LoadOptions, below, opens a file and then tests ErrorFlag
    // to learn whether that failed.
    InstallErrorHandler(HandleError);
    State.ErrorFlag = False;
    ResetDesign();
    LoadOptions();
}

namespace {

// The items of each menu bar and the blanks between them.
struct MenuLayout {
    int Gap;
    std::vector<MenuItem> Items;
};

// The layouts are function statics, built on the first call and kept until the program ends.
// RunMenu can therefore hold the returned reference while submenus run inside it. RunChoice tells
// items apart by first letter alone, so no two items of one menu may begin with the same letter.
const MenuLayout& LayoutOf(Menu menu) {
    static const MenuLayout main = {5,
                                    {
                                        {"File", "Open, Save, or Print a file"},
                                        {"Edit", "Change some values"},
                                        {"Calculate", "Do some calculations on the current data"},
                                        {"Toolbox", "Matching, Effective diameters etc."},
                                        {"Help", "Information about KORVANE"},
                                        {"Options", "Set screen colours etc."},
                                        {"Quit", "Exit KORVANE"},
                                    }};
    static const MenuLayout file = {
        5,
        {
            {"Open", "Open a file"},
            {"Save", "Save as current file"},
            {"Create", "Save as a new file"},
            {"Dos", "Shell out to DOS and return with EXIT"},
            {"Help", "Information about KORVANE "},
            {"Print", "Print the current data to the standard PRN: device"},
            {"Main", "Return to main menu level"},
        }};
    static const MenuLayout calculate = {
        5,
        {
            {"Basic", "Do a basic single calculation on current data"},
            {"Pattern", "Produce a Polar Pattern Plot"},
            {"Sweep", "Get results over a range of frequencies"},
            {"Overall", "Similar to swept but allowing for match effects"},
            {"Auto", "Maximize gain, F/B, etc."},
            {"Linear", "Linear plot of side-lobes"},
            {"Main", "Return to main menu level"},
        }};
    static const MenuLayout optimise = {5,
                                        {
                                            {"Gain", "Maximize forward gain"},
                                            {"Front", "Maximize front to back ratio"},
                                            {"Sidelobes", "Minimize the largest side-lobe"},
                                            {"Resonate", "Resonate driven element"},
                                            {"Up", "Return to previous level"},
                                        }};
    static const MenuLayout toolbox = {
        5,
        {
            {"Match", "Match the design, Gamma, Tee, etc."},
            {"Scale", "Do a quick scale to a new frequency or element diam."},
            {"Effective", "Calculate an effective diameter for non circular elements."},
            {"Boom", "Estimate boom correction factor."},
            {"Up", "Return to previous level"},
        }};
    static const MenuLayout match = {4,
                                     {
                                         {"Gamma", "Gamma match"},
                                         {"Tee", "Tee match"},
                                         {"Folded", "Folded dipole"},
                                         {"Up", "Return to previous level"},
                                     }};
    static const MenuLayout effectiveDiameter = {
        5,
        {
            {"Rectangular", "Calculate the effective circular diam. for rectangular elements"},
            {"Lshapes", "Calculate the effective circular diam. for 'L' shaped elements"},
            {"Folded", "Calculate the effective circular diam. for Folded Dipole elements"},
            {"Up", "Return to previous level"},
        }};
    switch (menu) {
        case Menu::Main:
            return main;
        case Menu::File:
            return file;
        case Menu::Calculate:
            return calculate;
        case Menu::Optimise:
            return optimise;
        case Menu::Toolbox:
            return toolbox;
        case Menu::Match:
            return match;
        // The last enumerator leaves the switch for the final return, so there is a layout to
        // refer to on every path.
        case Menu::EffectiveDiameter:
            break;
    }
    return effectiveDiameter;
}

// Runs the command chosen from a menu (the first letter of its item, 0 for
// Esc). Returns false when the choice leaves the menu: its last item, Esc, or,
// in the main menu, a quit the user confirms. A new command is one line here
// (and its item in LayoutOf).
// clang-format off
bool RunChoice(Menu menu, char choice) {
    // Cases that open a submenu return true whatever happened inside it, so leaving a submenu goes
    // up one level only. For example, Up in the Optimise menu ends that RunMenu, the 'A' case
    // returns true, and the Calculate bar is drawn again.
    switch (menu) {
        case Menu::Main:
            switch (choice) {
                case 'F': RunMenu(Menu::File); return true;
                case 'E': EditDesign(); return true;
                case 'C': RunMenu(Menu::Calculate); return true;
                case 'T': RunMenu(Menu::Toolbox); return true;
                case 'H': ShowHelp(); return true;
                case 'O': OptionsDialog(); return true;
                default:
                    // Both 'Q' and Esc (0) arrive here. AskYesNo gives 0 for no, so the comparison
                    // yields true and the menu stays; a yes yields false, which ends RunMenu and
                    // with it MainLoop.
                    return AskYesNo(State.DesignChanged ? "DESIGN NOT SAVED - Do you really want to quit"
                                                        : "Do you really want to quit") == 0;
            }
        case Menu::File:
            switch (choice) {
                case 'O':
                    // The question is asked only when there are unsaved changes, since || stops at
                    // the first true operand. Answering no skips OpenDesign and stays in the File
                    // menu.
                    if (!State.DesignChanged || AskYesNo("DESIGN NOT SAVED - OPEN ANOTHER") != 0) OpenDesign();
                    return true;
                case 'S': SaveDesign(); return true;
                case 'C': SaveDesignAs(); return true;
                case 'D': DosShell(); return true;
                case 'H': ShowHelp(); return true;
                case 'P': PrintReport(); return true;
                // 'M' for Main has no case of its own: it lands here together with Esc. The exit
                // items of the other submenus work the same way, so an item added to LayoutOf
                // without a case would act as an exit.
                default: return false;
            }
        case Menu::Calculate:
            switch (choice) {
                case 'B': if (!RefusedWithoutDesign()) CalculateAndShow(); return true;
                case 'P': if (!RefusedWithoutDesign()) PolarPlot(); return true;
                case 'S': if (!RefusedWithoutDesign()) FrequencySweep(); return true;
                case 'O': if (!RefusedWithoutDesign()) MatchedSweep(); return true;
                // No design test is made here, because each optimiser command in the submenu makes
                // its own. The menu can thus be looked at before a design is open.
                case 'A': RunMenu(Menu::Optimise); return true;
                case 'L': if (!RefusedWithoutDesign()) SideLobePlot(); return true;
                default: return false;
            }
        case Menu::Optimise:
            switch (choice) {
                case 'G': if (!RefusedWithoutDesign()) MaximizeGain(); return true;
                case 'F': if (!RefusedWithoutDesign()) MaximizeFrontToBack(); return true;
                case 'S': if (!RefusedWithoutDesign()) MinimizeSideLobes(); return true;
                case 'R': if (!RefusedWithoutDesign()) ResonateDrivenElement(); return true;
                default: return false;
            }
        case Menu::Toolbox:
            switch (choice) {
                case 'M': RunMenu(Menu::Match); return true;
                case 'S': if (!RefusedWithoutDesign()) ScaleDesign(); return true;
                case 'E': RunMenu(Menu::EffectiveDiameter); return true;
                // Unlike Scale, this runs without a design test, as do the three effective
                // diameter commands below.
                case 'B': BoomCorrection(); return true;
                default: return false;
            }
        case Menu::Match:
            switch (choice) {
                case 'G': if (!RefusedWithoutDesign()) GammaMatch(); return true;
                case 'T': if (!RefusedWithoutDesign()) TeeMatch(); return true;
                case 'F': if (!RefusedWithoutDesign()) FoldedMatch(); return true;
                default: return false;
            }
        case Menu::EffectiveDiameter:
            switch (choice) {
                case 'R': RectangleEquivalence(); return true;
                case 'L': AngleEquivalence(); return true;
                case 'F': FoldedEquivalence(); return true;
                default: return false;
            }
    }
    // Every listed menu returns inside its own switch, so this is reached only by a value outside
    // the enumeration, and it ends the loop.
    return false;
}
// clang-format on

}  // namespace

void RunMenu(Menu menu) {
    const MenuLayout& layout = LayoutOf(menu);
    bool stay = true;
    // The display is redrawn on every pass, so whatever the last command left on the screen is
    // replaced before the bar appears.
    while (stay) {
        DrawMainDisplay();
        // One letter, or "ESC".
        const std::string choice = ShowMenu(layout.Gap, layout.Items);
        // The test on size keeps "ESC" from being read as its first letter 'E', which would start
        // Edit in the main menu. With three characters it becomes 0, which no case matches, as
        // would an empty string.
        stay = RunChoice(menu, choice.size() == 1 ? choice[0] : '\0');
    }
}

void MainLoop() {
    RunMenu(Menu::Main);
}

void CalculateAndShow() {
    // Returns without a message when there is no design; the menu has already given the reason
    // through RefusedWithoutDesign.
    if (!DesignPresent()) return;
    if (RefusedOutsideModel()) return;
    ShowStatus(" CALCULATING PLEASE WAIT ");
    // The calculation runs in this same call, so the waiting message is put on the screen before
    // it starts.
    PresentNow();
    CalculateDesign();
    // The problem text is fetched before ClearResults and kept in a local, so it is still at hand
    // after the results are gone. Clearing comes before the redraw, so the display does not show
    // figures from a failed evaluation, and the refusal comes last so that the redraw does not
    // cover it.
    const std::string result = EvaluationProblem();
    if (!result.empty()) ClearResults();
    DrawMainDisplay();
    if (!result.empty()) ShowRefusal(result);
}

// Test and message are one call, so a menu line needs only to run its command on false.
bool RefusedWithoutDesign() {
    if (DesignPresent()) return false;
    ShowRefusal(NoDesignMessage);
    return true;
}
