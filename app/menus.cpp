#include "app/menus.h"

#include <string>
#include <vector>

#include "app/editor.h"
#include "app/error_handler.h"
#include "app/file_commands.h"
#include "app/help_viewer.h"
#include "app/main_display.h"
#include "app/options.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "ui/menubar.h"

namespace {

constexpr int MenuRow = 24;
constexpr int MenuColumn = 5;

std::string ShowMenu(int gap, const std::vector<MenuItem>& items) {
    std::string result;
    MenuBar(MenuRow, MenuColumn, gap, State.MenuFore, State.MenuBack, items, result);
    return result;
}

// Commands whose tools are not part of the program yet: the menu loop's redraw
// is all they do.
void NotYetAvailable() {
    DrawMainDisplay();
}

}  // namespace

void RunKorvane() {
    StartUp();
    MainLoop();
    ClearScreen();
}

void RunKorvane(const std::string& designFile) {
    StartUp();
    // The home screen stands behind the reason when the file cannot be read.
    DrawMainDisplay();
    OpenDesignNamed(designFile);
    MainLoop();
    ClearScreen();
}

void StartUp() {
    for (int i = 1; i <= MaxElements; ++i) {
        State.ElementLength[i] = 0;
        State.ElementSpacing[i] = 0;
        State.ElementDiameter[i] = 0;
    }
    InstallErrorHandler(HandleError);
    State.ErrorFlag = False;
    ResetDesign();
    LoadOptions();
}

void MainLoop() {
    bool quitRequested = false;
    while (!quitRequested) {
        const std::vector<MenuItem> items = {
            {"File", "Open, Save, or Print a file"},
            {"Edit", "Change some values"},
            {"Calculate", "Do some calculations on the current data"},
            {"Toolbox", "Matching, Effective diameters etc."},
            {"Help", "Information about KORVANE"},
            {"Options", "Set screen colours etc."},
            {"Quit", "Exit KORVANE"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "F") {
            FileMenu();
        } else if (choice == "E") {
            EditDesign();
        } else if (choice == "T") {
            ToolboxMenu();
        } else if (choice == "C") {
            CalculateMenu();
        } else if (choice == "H") {
            ShowHelp();
        } else if (choice == "O") {
            OptionsDialog();
        } else {
            quitRequested = AskYesNo("Do you really want to quit") != 0;
        }
    }
}

void FileMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Open", "Open a file"},
            {"Save", "Save as current file"},
            {"Create", "Save as a new file"},
            {"Dos", "Shell out to DOS and return with EXIT"},
            {"Help", "Information about KORVANE "},
            {"Print", "Print the current data to the standard PRN: device"},
            {"Main", "Return to main menu level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "O") {
            OpenDesign();
        } else if (choice == "S") {
            SaveDesign();
        } else if (choice == "C") {
            SaveDesignAs();
        } else if (choice == "D") {
            DosShell();
        } else if (choice == "H") {
            ShowHelp();
        } else if (choice == "P") {
            PrintReport();
        } else {
            leave = true;
        }
    }
}

void CalculateMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Basic", "Do a basic single calculation on current data"},
            {"Pattern", "Produce a Polar Pattern Plot"},
            {"Sweep", "Get results over a range of frequencies"},
            {"Overall", "Similar to swept but allowing for match effects"},
            {"Auto", "Maximize gain, F/B, etc."},
            {"Linear", "Linear plot of side-lobes"},
            {"Main", "Return to main menu level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "B") {
            CalculateAndShow();
        } else if (choice == "P" || choice == "S" || choice == "O" || choice == "L") {
            NotYetAvailable();
        } else if (choice == "A") {
            OptimiseMenu();
        } else {
            leave = true;
        }
    }
}

void OptimiseMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Gain", "Maximize forward gain"},
            {"Front", "Maximize front to back ratio"},
            {"Sidelobes", "Minimize the largest side-lobe"},
            {"Resonate", "Resonate driven element"},
            {"Up", "Return to previous level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "G" || choice == "F" || choice == "S" || choice == "R") {
            NotYetAvailable();
        } else {
            leave = true;
        }
    }
}

void ToolboxMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Match", "Match the design, Gamma, Tee, etc."},
            {"Scale", "Do a quick scale to a new frequency or element diam."},
            {"Effective", "Calculate an effective diameter for non circular elements."},
            {"Boom", "Estimate boom correction factor."},
            {"Up", "Return to previous level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "M") {
            MatchMenu();
        } else if (choice == "S" || choice == "B") {
            NotYetAvailable();
        } else if (choice == "E") {
            EffectiveDiameterMenu();
        } else {
            leave = true;
        }
    }
}

void MatchMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Gamma", "Gamma match"},
            {"Tee", "Tee match"},
            {"Folded", "Folded dipole"},
            {"Up", "Return to previous level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(4, items);
        if (choice == "G" || choice == "T" || choice == "F") {
            NotYetAvailable();
        } else {
            leave = true;
        }
    }
}

void EffectiveDiameterMenu() {
    bool leave = false;
    while (!leave) {
        const std::vector<MenuItem> items = {
            {"Rectangular", "Calculate the effective circular diam. for rectangular elements"},
            {"Lshapes", "Calculate the effective circular diam. for 'L' shaped elements"},
            {"Folded", "Calculate the effective circular diam. for Folded Dipole elements"},
            {"Up", "Return to previous level"},
        };
        DrawMainDisplay();
        const std::string choice = ShowMenu(5, items);
        if (choice == "R" || choice == "L" || choice == "F") {
            NotYetAvailable();
        } else {
            leave = true;
        }
    }
}

void CalculateAndShow() {
    if (!DesignPresent()) return;
    const std::string problem = ModelProblem();
    if (!problem.empty()) {
        ShowStatus(problem);
        Beep();
        Beep();
        HoldStatus();
        return;
    }
    ShowStatus(" CALCULATING PLEASE WAIT ");
    PresentNow();
    CalculateDesign();
    DrawMainDisplay();
}
