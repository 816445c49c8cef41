// The File menu's commands: Open, Save and Create on the design file, the file
// picker, the command interpreter and the printed report.

#include "app/file_commands.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/design_file.h"
#include "core/design_state.h"
#include "core/model_labels.h"
#include "core/printed_header.h"
#include "engine/evaluate.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/lifecycle.h"
#include "platform/number_form.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "tools/matching.h"
#include "ui/dirprog.h"
#include "ui/fields.h"
#include "ui/main_display.h"

namespace {

constexpr int DesignChannel = 1;
// Row 25 from column 5 leaves room for 76 characters.
constexpr size_t StatusWidth = 76;
// The file name field of Create.
constexpr size_t FileNameWidth = 40;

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
    std::string previous = State.Design.LastSaved;
    State.Design.LastSaved = DateText();
    State.ErrorFlag = False;
    FileWriteText(DesignChannel, WriteDesignFile({State.Design, State.Results}));
    if (State.ErrorFlag) {
        FileDiscard(DesignChannel);
    } else {
        FileClose(DesignChannel);
    }
    if (FileIsOpen(DesignChannel)) FileDiscard(DesignChannel);
    if (State.ErrorFlag) {
        State.Design.LastSaved = previous;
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
    ShowRefusal(" *** ERROR FILE NOT SAVED ");
}

// Records the Linux file that name stands for now, as the design's own file.
void RememberRealFile(const std::string& name) {
    State.FilePath = ResolveDosName(name);
    State.FilePathName = State.FilePath.empty() ? "" : name;
}

// Where Save writes: the file the design was read from or written to while
// FileName still names it (its DOS alias may by now stand for another file),
// otherwise FileName itself.
std::string SaveTarget() {
    if (!State.FilePath.empty() && State.FilePathName == State.FileName) return State.FilePath;
    return State.FileName;
}

// Whether name is an existing file other than the one at ownPath.
bool IsOtherExistingFile(const std::string& name, const std::string& ownPath) {
    const std::string path = ResolveDosName(name);
    struct stat st;
    // Only a file can be replaced: a folder of that name is the platform's to refuse.
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    struct stat own;
    const std::string ownResolved = ownPath.empty() ? "" : ResolveDosName(ownPath);
    if (!ownResolved.empty() && stat(ownResolved.c_str(), &own) == 0 && own.st_dev == st.st_dev &&
        own.st_ino == st.st_ino) {
        return false;
    }
    return true;
}

// Reads the design file NAME into memory as Open does with the file picked:
// true when the design in memory is now that file's. Otherwise the reason has
// been shown on the status line and the design in memory is unchanged.
bool ReadDesignNamed(const std::string& name) {
    // A folder the picker could not enter has set the flag already.
    State.ErrorFlag = False;
    FileOpenInput(DesignChannel, name);
    if (State.ErrorFlag || !FileIsOpen(DesignChannel)) {
        HoldHandlerReport();
        return false;
    }
    std::string bytes = FileReadRest(DesignChannel);
    FileClose(DesignChannel);
    if (State.ErrorFlag) {
        HoldHandlerReport();
        return false;
    }
    if (!IsDesignFile(bytes)) {
        ShowRefusal("Not a KORVANE file try again or ESC to cancel. ");
        return false;
    }
    // The file is read whole into a record of its own first, so that a
    // file that breaks off or holds rubbish leaves the design in memory.
    DesignFileRecord read;
    std::string reason;
    if (!ReadDesignFile(bytes, read, reason)) {
        ShowRefusal(ReadProblemMessage(reason));
        return false;
    }
    ResetDesign();
    State.MatchType.clear();
    DrawMainDisplay();
    State.FileName = name;
    RememberRealFile(name);
    State.Design = read.Design;
    State.Results = read.Results;
    State.DesignChanged = false;
    DrawMainDisplay();
    return true;
}

}  // namespace

void OpenDesign() {
    State.MatchType.clear();
    for (;;) {
        State.ErrorFlag = False;
        std::string name = PickFile();
        if (name.empty() || ReadDesignNamed(name)) break;
    }
    State.ScaleDiameter = State.Design.ElementDiameter[2];
}

void OpenDesignNamed(const std::string& name) {
    State.MatchType.clear();
    ReadDesignNamed(name);
    State.ScaleDiameter = State.Design.ElementDiameter[2];
}

void SaveDesign() {
    if (!DesignPresent()) return;
    // A design never saved has no file yet: Save asks for the name as Create does.
    if (State.FileName == "NONE") {
        SaveDesignAs();
        return;
    }
    DrawMainDisplay();
    State.ErrorFlag = False;
    const std::string target = SaveTarget();
    FileOpenOutput(DesignChannel, target);
    if (State.ErrorFlag || !FileIsOpen(DesignChannel)) {
        ReportNotSaved();
    } else if (!WriteAndClose()) {
        ReportNotSaved();
        return;
    } else {
        if (target == State.FileName) RememberRealFile(State.FileName);
        State.DesignChanged = false;
    }
    DrawMainDisplay();
}

void SaveDesignAs() {
    if (!DesignPresent()) return;
    const std::string kept = State.FileName;
    // The design's own file, which Create replaces without asking.
    const std::string keptPath = State.FileName == "NONE" ? "" : SaveTarget();
    // The field holds 40 characters; a longer name is offered without its
    // folders (a name in the current folder) for the user to accept or change.
    std::string offered = State.FileName;
    if (offered.size() > FileNameWidth) {
        const size_t separator = offered.find_last_of("\\:");
        offered = separator == std::string::npos ? offered : offered.substr(separator + 1);
        if (offered.size() > FileNameWidth) offered.clear();
    }
    DrawMainDisplay();
    // The field covers the first 40 characters of a longer name the main
    // display shows: the rest of it goes, up to "LAST SAVED: " when shown.
    const size_t fieldEnd = 2 + 6 + FileNameWidth;
    const size_t rowEnd = State.Design.LastSaved != "NONE" ? 51 : ScreenColumns;
    PutText(std::string(rowEnd - fieldEnd + 1, ' '), 3, static_cast<int>(fieldEnd),
            TextAttribute(State.MainFore, State.MainBack));
    for (;;) {
        State.ErrorFlag = False;
        ShowStatus(" ENTER THE FILE NAME [DRIVE AND DIRECTORY OPTIONAL] OR ESC TO QUIT");
        int key = 0;
        const std::string typed =
            TextField("FILE: ", offered, 3, 2, FileNameWidth, State.MainFore, State.MainBack, key);
        if (key == KeyEsc) {
            State.FileName = kept;
            DrawMainDisplay();
            return;
        }
        offered = typed;
        if (IsOtherExistingFile(typed, keptPath) && AskYesNo("FILE EXISTS - REPLACE IT") == False) {
            continue;
        }
        State.FileName = typed;
        FileOpenOutput(DesignChannel, typed);
        if (!State.ErrorFlag && FileIsOpen(DesignChannel)) break;
        HoldHandlerReport();
    }
    if (!WriteAndClose()) {
        ReportNotSaved();
        return;
    }
    RememberRealFile(State.FileName);
    State.DesignChanged = false;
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
        ShowRefusal(" COULD NOT START THE SHELL ");
    }
}

void PrintReport() {
    if (!DesignPresent()) return;
    if (State.Results.Gain == 0) {
        // Results are computed only for a design the model can evaluate.
        if (RefusedOutsideModel()) return;
        CalculateDesign();
        if (RefusedAfterEvaluation()) return;
    }
    float boom = State.BoomFactor * State.BoomDiameter;
    std::vector<std::string> lines;
    lines.push_back("");
    lines.push_back("");
    for (const std::string& line : PrintedHeaderLines()) lines.push_back(line);
    lines.push_back("ELEMENT NO.     LENGTH       SPACING      DIAMETER ");
    for (int i = 1; i <= State.Design.ElementCount; ++i) {
        lines.push_back(
            FormatPicture("  ##           ##.###        ##.###        ##.### ",
                          {i, State.Design.ElementLength[i] + boom, State.Design.ElementSpacing[i],
                           State.Design.ElementDiameter[i]}));
    }
    lines.push_back("NOTE ALL DIMENSIONS IN METERS, WITH SPACES MEASURED FROM THE REFLECTOR ");
    if (State.BoomDiameter != 0) {
        lines.push_back(FormatPicture("BOOM DIAM #.####(M)  CORRECTION FACTOR #.##",
                                      {State.BoomDiameter, State.BoomFactor}));
    }
    lines.push_back("");
    lines.push_back(FormatPicture("FREQUENCY ####.## (MHz) ", {State.Design.Frequency}));
    lines.push_back("");
    lines.push_back(ResultsModelLine());
    lines.push_back(FormatPicture("INPUT IMPEDANCE=####.##  J #####.## OHMS",
                                  {State.Results.ZinReal, State.Results.ZinImag}));
    lines.push_back(FormatPicture("FORWARD GAIN= ##.# dBi", {State.Results.Gain}));
    lines.push_back(FormatPicture("FRONT-TO-BACK RATIO= ##.# dB", {State.Results.FrontToBack}));
    lines.push_back("");
    lines.push_back("");

    const std::string& match = State.MatchType;
    if (match == "TEE" || match == "GAMMA" || match == "FOLDED") {
        if (match == "TEE") lines.push_back("TEE MATCH PARAMETERS   ");
        if (match == "GAMMA") lines.push_back("GAMMA MATCH PARAMETERS   ");
        if (match == "FOLDED") lines.push_back("FOLDED DIPOLE MATCH PARAMETERS   ");
        lines.push_back(FormatPicture("ARM DIAMETER (M) #.####    SPACING (M) #.####  ",
                                      {State.MatchArmDiameter, State.MatchArmSpacing}));
        if (MatchNeedsInductance()) {
            lines.push_back(FormatPicture("NO CAPACITOR: NEEDS A SERIES INDUCTANCE OF #####.# nH ",
                                          {State.MatchInductance}));
        } else if (match == "FOLDED") {
            lines.push_back(FormatPicture("REQUIRED CAP (pF) #####.# ", {State.MatchCapacitance}));
        } else {
            lines.push_back(FormatPicture("ARM LENGTH (M) ##.###  REQUIRED CAP (pF) #####.# ",
                                          {State.MatchArmLength, State.MatchCapacitance}));
        }
        lines.push_back(" MATCHING IMPEDANCE  " + PrintedNumber(State.MatchImpedance));
    }
    // A printer that fails asks what to do: Retry sends the same line again,
    // Continue abandons the rest of the report.
    ShowStatus(" PRINTING ");
    PresentNow();
    State.ErrorFlag = False;
    for (const std::string& line : lines) {
        PrinterWriteLine(line);
        if (State.ErrorFlag) break;
    }
    // The report is one print job: a printer command gets it now, not at the
    // end of the program (and may fail then too).
    if (State.ErrorFlag) {
        PrinterDiscard();
    } else if (!PrinterClose()) {
        // A job that did not go out whole is not printed, whatever was answered.
        State.ErrorFlag = True;
    }
    if (State.ErrorFlag) {
        ShowStatus(" REPORT NOT PRINTED ");
        TwoBeeps();
    } else {
        std::string done = " REPORT PRINTED TO " + PrinterDestination() + " ";
        if (done.size() > StatusWidth) done = done.substr(0, StatusWidth);
        ShowStatus(done);
    }
    HoldStatus();
}
