// The File menu's commands: Open, Save and Create on the design file, the file
// picker, the command interpreter and the printed report.

#include "app/file_commands.h"

#include <string>
#include <vector>

#include "app/main_display.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "engine/evaluate.h"
#include "engine/model_check.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/number_form.h"
#include "platform/printer.h"
#include "platform/system.h"
#include "ui/dirprog.h"
#include "ui/fields.h"

namespace {

constexpr int DesignChannel = 1;
constexpr int KeyEsc = 27;
// Row 25 from column 5 leaves room for 76 characters.
constexpr size_t StatusWidth = 76;

void TwoBeeps() {
    Beep();
    Beep();
}

// The status text for a design file that could not be read.
std::string ReadProblemMessage(const std::string& reason) {
    std::string message = " FILE NOT READ: " + reason + " ";
    if (message.size() > StatusWidth) message.resize(StatusWidth);
    return message;
}

std::string WithSeparator(const std::string& path) {
    if (!path.empty() && path.back() == '\\') return path;
    return path + "\\";
}

// The name of a directory list entry: the characters before its code-0 mark.
std::string EntryName(const std::string& entry) {
    return entry.substr(0, entry.find('\0'));
}

bool EntryIsDirectory(const std::string& entry) {
    return entry.size() >= 19 && entry.compare(14, 5, "<DIR>") == 0;
}

// Writes the design to the file open for output on the design channel and
// closes it. Returns false when the write or the close failed (the platform
// then keeps the file that was there).
bool WriteAndClose() {
    std::string previous = State.LastSaved;
    State.LastSaved = DateText();
    State.ErrorFlag = False;
    FileWriteText(DesignChannel, WriteDesignFile(DesignFromState()));
    if (State.ErrorFlag) {
        FileDiscard(DesignChannel);
    } else {
        FileClose(DesignChannel);
    }
    if (FileIsOpen(DesignChannel)) FileDiscard(DesignChannel);
    if (State.ErrorFlag) {
        State.LastSaved = previous;
        return false;
    }
    return true;
}

// The error handler has put the cause of a failure on the status line and the
// next line or screen follows at once: the cause is held long enough to read.
void HoldHandlerReport() {
    if (State.ErrorFlag) HoldStatus();
}

void ReportNotSaved() {
    HoldHandlerReport();
    ShowStatus(" *** ERROR FILE NOT SAVED ");
    TwoBeeps();
    HoldStatus();
}

}  // namespace

void OpenDesign() {
    State.MatchType.clear();
    for (;;) {
        State.ErrorFlag = False;
        std::string name = PickFile();
        if (name.empty()) break;
        // A folder the picker could not enter has set the flag already.
        State.ErrorFlag = False;
        FileOpenInput(DesignChannel, name);
        if (State.ErrorFlag || !FileIsOpen(DesignChannel)) {
            HoldHandlerReport();
            continue;
        }
        std::string bytes = FileReadRest(DesignChannel);
        FileClose(DesignChannel);
        if (State.ErrorFlag) {
            HoldHandlerReport();
            continue;
        }
        if (!IsDesignFile(bytes)) {
            ShowStatus("Not a KORVANE file try again or ESC to cancel. ");
            TwoBeeps();
            HoldStatus();
            continue;
        }
        // The file is read whole into a record of its own first, so that a
        // file that breaks off or holds rubbish leaves the design in memory.
        DesignRecord design;
        std::string reason;
        if (!ReadDesignFile(bytes, design, reason)) {
            ShowStatus(ReadProblemMessage(reason));
            TwoBeeps();
            HoldStatus();
            continue;
        }
        ResetDesign();
        State.MatchType.clear();
        DrawMainDisplay();
        State.FileName = name;
        DesignToState(design);
        DrawMainDisplay();
        break;
    }
    State.ScaleDiameter = State.ElementDiameter[2];
}

void SaveDesign() {
    if (!DesignPresent()) return;
    DrawMainDisplay();
    State.ErrorFlag = False;
    FileOpenOutput(DesignChannel, State.FileName);
    if (State.ErrorFlag || !FileIsOpen(DesignChannel)) {
        ReportNotSaved();
    } else if (!WriteAndClose()) {
        ReportNotSaved();
        return;
    }
    DrawMainDisplay();
}

void SaveDesignAs() {
    if (!DesignPresent()) return;
    std::string kept = State.FileName;
    DrawMainDisplay();
    for (;;) {
        State.ErrorFlag = False;
        ShowStatus(" ENTER THE FILE NAME [DRIVE AND DIRECTORY OPTIONAL] OR ESC TO QUIT");
        int key = 0;
        State.FileName =
            TextField("FILE: ", State.FileName, 3, 2, 40, State.MainFore, State.MainBack, key);
        if (key == KeyEsc) {
            State.FileName = kept;
            DrawMainDisplay();
            return;
        }
        FileOpenOutput(DesignChannel, State.FileName);
        if (!State.ErrorFlag && FileIsOpen(DesignChannel)) break;
        HoldHandlerReport();
    }
    if (!WriteAndClose()) {
        ReportNotSaved();
        return;
    }
    DrawMainDisplay();
}

std::string PickFile() {
    std::vector<std::string> list(DirListCapacity + 1);
    std::string path;
    int count = 0;
    int choice = 0;
    for (;;) {
        std::string drive = CurrentDrive();
        path = drive + ":\\" + CurrentDirectory(drive);
        std::string pattern = WithSeparator(path) + State.DirMask;
        int attribute = 16;
        count = 0;
        ListDirectory(pattern, list, attribute, count);
        ClearRows(2, 23);
        int visible = 10;
        choice = 0;
        PickFromList(pattern, visible, count, list, 2, State.PopFore, State.PopBack,
                     State.PopHeadFore, State.PopHeadBack, "0", 1, choice);
        if (choice < 1 || choice > count || !EntryIsDirectory(list[choice])) break;
        // A folder that cannot be entered is reported by the error handler;
        // the listing then shows the folder we are still in.
        State.ErrorFlag = False;
        ChangeDirectory(WithSeparator(path) + EntryName(list[choice]));
        HoldHandlerReport();
    }
    if (choice < 1 || choice > count) return "";
    std::string name = EntryName(list[choice]);
    if (name.empty()) return "";
    return WithSeparator(path) + name;
}

void DosShell() {
    ClearScreen();
    PlaceCursor(1, 1, true);
    PrintText("TYPE EXIT TO RETURN TO KORVANE", true);
    if (RunCommandInterpreter() != 0) {
        // The shell could not be started: KORVANE carries on with the design.
        DrawMainDisplay();
        ShowStatus(" COULD NOT START THE SHELL ");
        TwoBeeps();
        HoldStatus();
    }
}

void PrintReport() {
    if (!DesignPresent()) return;
    if (State.Gain == 0) {
        // Results are computed only for a design the model can evaluate.
        std::string problem = ModelProblem();
        if (!problem.empty()) {
            ShowStatus(problem);
            TwoBeeps();
            HoldStatus();
            return;
        }
        CalculateDesign();
    }
    float boom = State.BoomFactor * State.BoomDiameter;
    std::vector<std::string> lines;
    lines.push_back("");
    lines.push_back("");
    if (State.LastSaved != "NONE") {
        lines.push_back("FILE: " + State.FileName + "       LAST SAVED: " + State.LastSaved);
    }
    if (State.Title != "NONE") {
        lines.push_back("TITLE: " + State.Title + "     SOURCE: " + State.Source);
    }
    if (State.Comments != "NONE") lines.push_back("COMMENTS: " + State.Comments);
    lines.push_back("");
    lines.push_back(FormatPicture("PRINTED &  &", {DateText(), TimeText()}));
    lines.push_back("ELEMENT NO.     LENGTH       SPACING      DIAMETER ");
    for (int i = 1; i <= State.ElementCount; ++i) {
        lines.push_back(FormatPicture(
            "  ##           ##.###        ##.###        ##.### ",
            {i, State.ElementLength[i] + boom, State.ElementSpacing[i], State.ElementDiameter[i]}));
    }
    lines.push_back("NOTE ALL DIMENSIONS IN METERS, WITH SPACES MEASURED FROM THE REFLECTOR ");
    if (State.BoomDiameter != 0) {
        lines.push_back(FormatPicture("BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
                                      {State.BoomDiameter, State.BoomFactor}));
    }
    lines.push_back("");
    lines.push_back(FormatPicture("FREQUENCY ####.## (MHz) ", {State.Frequency}));
    lines.push_back("");
    lines.push_back(
        FormatPicture("INPUT IMPEDANCE=####.##  J #####.## OHMS", {State.ZinReal, State.ZinImag}));
    lines.push_back(FormatPicture("FORWARD GAIN= ##.# dBi", {State.Gain}));
    lines.push_back(FormatPicture("FRONT-TO-BACK RATIO= ##.# dB", {State.FrontToBack}));
    lines.push_back("");
    lines.push_back("");

    const std::string& match = State.MatchType;
    if (match == "TEE" || match == "GAMMA" || match == "FOLDED") {
        if (match == "TEE") lines.push_back("TEE MATCH PARAMETERS   ");
        if (match == "GAMMA") lines.push_back("GAMMA MATCH PARAMETERS   ");
        if (match == "FOLDED") lines.push_back("FOLDED DIPOLE MATCH PARAMETERS   ");
        lines.push_back(FormatPicture("ARM DIAMETER (M) #.####    SPACING (M) #.####  ",
                                      {State.MatchArmDiameter, State.MatchArmSpacing}));
        if (match == "FOLDED") {
            lines.push_back(FormatPicture("REQUIRED CAP (pF) #####.# ", {State.MatchCapacitance}));
        } else {
            lines.push_back(FormatPicture("ARM LENGTH (M) ##.###  REQUIRED CAP (pF) #####.# ",
                                          {State.MatchArmLength, State.MatchCapacitance}));
        }
        lines.push_back(" MATCHING IMPEDANCE  " + PrintedNumber(State.MatchImpedance));
    }
    // A printer that is not ready asks for every line: Continue skips that
    // line and the report goes on with the next, Retry sends it again.
    for (const std::string& line : lines) PrinterWriteLine(line);
    // The report is one print job: a printer command gets it now, not at the end of the program.
    PrinterClose();
}
