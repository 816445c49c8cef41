// The program-wide error handler and the rescue file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "ui/main_display.h"
#include "app/menus.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "ui/dirprog.h"

namespace {

// Drives HandleError on the headless machine. A test queues a key script, runs the handler inside
// HeadlessRun, then reads back the returned action, State.ErrorFlag, the screen rows, the beeps
// and the keys left unread. HeadlessRun gives 0 when its body finished, -1 when it still waits for
// a key, and another value when the program ended. The rescue tests put a design into the global
// State and compare the file written with what WriteDesignFile makes of that same State. State,
// the sound record and the environment outlive a single call, so tests reset them before the step
// they measure.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "";
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Names come in the order readdir gives them, which is unspecified, so a caller that compares a
// list sorts it first. A folder that cannot be opened gives an empty list, the same as an empty
// folder.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            // Other names starting with a dot are kept, so a hidden temporary file left behind
            // would show up in the comparison.
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    return names;
}

// Gives a test a freshly started headless machine, default state and options, and puts TMPDIR back
// afterwards, since the fallback test points it elsewhere.
class ErrorHandlerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        folder_ = HeadlessFolder();
        const char* tmp = std::getenv("TMPDIR");
        // The text is copied because a later setenv may invalidate the pointer getenv returned.
        // hadTmp_ is kept apart from it, so that an unset variable is not confused with one set to
        // an empty text.
        savedTmp_ = tmp != nullptr ? tmp : "";
        hadTmp_ = tmp != nullptr;
    }
    void TearDown() override {
        // A variable that was not set before must be removed again: setting it to an empty text
        // would leave a different environment for the tests that follow.
        if (hadTmp_) {
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        HeadlessStop();
    }

    static void MakeDesign() { PutSmallTitledDesign("RESCUE ME"); }

    // Builds the whole 80-column row 25 for a message that starts in column 5. "** ERROR - Disk
    // full" has 20 characters, so the row is 4 blanks, the text and 56 blanks. resize also cuts a
    // message that runs past column 80.
    static std::string StatusRow(const std::string& message) {
        std::string row = "    " + message;
        row.resize(80, ' ');
        return row;
    }

    // Runs the handler for one error with a key script; status is what
    // HeadlessRun reports.
    struct Outcome {
        int Status = 0;
        // Stays Terminate when HandleError does not return, because the assignment in Handle is
        // then never reached. Status tells that case from a handler that really returned
        // Terminate.
        ErrorAction Action = ErrorAction::Terminate;
    };
    // Calls HandleError directly, so the action is returned and not carried out: answering "q"
    // here gives Status 0 with Terminate. Through DeliverError the same key ends the run with
    // another status.
    static Outcome Handle(int errorNumber, const std::string& keys) {
        HeadlessKeys(keys);
        Outcome outcome;
        outcome.Status = HeadlessRun([&] { outcome.Action = HandleError(errorNumber); });
        return outcome;
    }

    std::string folder_;
    std::string savedTmp_;
    bool hadTmp_ = false;
};

// ---- Report and continue ----

TEST_F(ErrorHandlerTest, ReportedErrorsSetTheFlagAndContinue) {
    struct ReportCase {
        int Number;
        std::string Message;
    };
    const ReportCase cases[] = {
        {64, "** ERROR - Invalid file name"}, {53, "** ERROR - File not found"},
        {76, "** ERROR - Path not found"},    {68, "** ERROR - Device not available"},
        {61, "** ERROR - Disk full"},         {70, "** ERROR - Permission denied"},
        {57, "** ERROR - Device I/O error"},  {67, "** ERROR - Too many files open"},
        {74, "** ERROR - Rename across disks"},
    };
    for (const ReportCase& c : cases) {
        SCOPED_TRACE(c.Number);
        // Flag and sound count carry over from the case before, so without this reset an earlier
        // error could satisfy the checks below.
        State.ErrorFlag = False;
        HeadlessClearSounds();
        // The "x" is there to be left alone: a handler that waited for a key would take it, and
        // the count of keys left would be 0.
        const Outcome outcome = Handle(c.Number, "x");
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_EQ(outcome.Action, ErrorAction::Continue);
        EXPECT_EQ(State.ErrorFlag, True);
        EXPECT_EQ(HeadlessRow(25), StatusRow(c.Message));
        // An attribute is background times 16 plus foreground. Column 5 holds the first character
        // of the message.
        EXPECT_EQ(ScreenAttr(25, 5), State.MenuBack * 16 + State.MenuFore);
        EXPECT_EQ(HeadlessBeepCount(), 2);
        EXPECT_EQ(HeadlessKeysLeft(), 1);  // no key is read
        // Takes the unread "x" out of the queue, so it is not left over for the next case.
        HeadlessRun([] { WaitKey(); });
    }
}

TEST_F(ErrorHandlerTest, DeliveredFileNotFoundLetsTheOperationGoOn) {
    InstallErrorHandler(HandleError);
    State.ErrorFlag = False;
    // Starts as true, so the check below passes only if DeliverError returned false.
    bool retried = true;
    EXPECT_EQ(HeadlessRun([&] { retried = DeliverError(ErrFileNotFound); }), 0);
    EXPECT_FALSE(retried);
    EXPECT_EQ(State.ErrorFlag, True);
    // A real open of a missing file goes the same way.
    State.ErrorFlag = False;
    // The run ends with 0 although the open failed: the handler answers Continue, FileOpenInput
    // returns, and channel 1 stays closed.
    EXPECT_EQ(HeadlessRun([] { FileOpenInput(1, "NOSUCH.KVN"); }), 0);
    EXPECT_EQ(State.ErrorFlag, True);
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_EQ(HeadlessRow(25), StatusRow("** ERROR - File not found"));
}

// ---- Continue, retry or quit ----

struct AskCase {
    // A key script as HeadlessKeys takes it: plain characters, and named keys in braces.
    std::string Keys;
    ErrorAction Action;
    // The expected State.ErrorFlag after the answer. The tests clear the flag first, and only
    // Continue leaves it True; Retry and Terminate leave it False.
    int16_t Flag;
};

// Shared by the disk and the printer tests. The last key of a script is the answer, and the keys
// before it must be read and ignored. For "xyz1 c" that is five ignored keys and then Continue.
const AskCase AskCases[] = {
    {"c", ErrorAction::Continue, True},
    {"C", ErrorAction::Continue, True},
    {"r", ErrorAction::Retry, False},
    {"R", ErrorAction::Retry, False},
    {"q", ErrorAction::Terminate, False},
    {"Q", ErrorAction::Terminate, False},
    {"xyz1 c", ErrorAction::Continue, True},
    {"{ENTER}{ESC}r", ErrorAction::Retry, False},
    {"{UP}{DOWN}c", ErrorAction::Continue, True},  // 0 and the scan codes "H", "P"
    // The scan codes of Page Down ("Q"), Ins ("R") and F9 ("C") are no answers.
    {"{PGDN}{INS}{F9}r", ErrorAction::Retry, False},
    {"{F9}{PGDN}q", ErrorAction::Terminate, False},
    {"{INS}{PGDN}c", ErrorAction::Continue, True},
};

TEST_F(ErrorHandlerTest, DiskNotReadyAsksContinueRetryQuit) {
    for (const AskCase& c : AskCases) {
        SCOPED_TRACE(c.Keys);
        State.ErrorFlag = False;
        HeadlessClearSounds();
        // Fills row 24 so that a scroll, caused by writing past the last column of row 25, would
        // be seen.
        PutText(std::string(80, 'x'), 24, 1, 0x07);
        const Outcome outcome = Handle(ErrDiskNotReady, c.Keys);
        EXPECT_EQ(outcome.Status, 0);
        EXPECT_EQ(outcome.Action, c.Action);
        EXPECT_EQ(State.ErrorFlag, c.Flag);
        EXPECT_EQ(HeadlessBeepCount(), 2);
        // Nothing may be left in the queue: the ignored keys were read as well as the answer.
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        // The question is two characters longer than row 25 has room for: it is
        // cut at column 80 ("... Q to Quit") and nothing above it moves.
        EXPECT_EQ(HeadlessRow(25),
                  StatusRow("** ERROR - Disk drive not ready - Press C to Continue, R to Retry, "
                            "Q to Quit: "));
        // The question has 78 characters and starts at offset 4. Its last part begins 67
        // characters in, at offset 71, and the nine characters of "Q to Quit" end at offset 79,
        // the last of the row. The colon and the blank are lost.
        EXPECT_EQ(HeadlessRow(25).substr(71), "Q to Quit");
        EXPECT_EQ(HeadlessRow(24), std::string(80, 'x'));
    }
}

TEST_F(ErrorHandlerTest, PrinterNotReadySoundsTheAlarmAndAsks) {
    // Both printer errors must behave alike, so the full set of answers is run for each of them.
    for (int number : {ErrDeviceTimeout, ErrOutOfPaper}) {
        for (const AskCase& c : AskCases) {
            SCOPED_TRACE(std::to_string(number) + " " + c.Keys);
            State.ErrorFlag = False;
            HeadlessClearSounds();
            const Outcome outcome = Handle(number, c.Keys);
            EXPECT_EQ(outcome.Action, c.Action);
            EXPECT_EQ(State.ErrorFlag, c.Flag);
            // Twelve beeps set the printer alarm apart from the two that the disk question gives.
            // The list of sounds must hold the same number.
            EXPECT_EQ(HeadlessBeepCount(), 12);
            EXPECT_EQ(HeadlessSounds().size(), 12u);
        }
    }
}

TEST_F(ErrorHandlerTest, PrinterPromptIgnoresOtherLettersAndKeepsItsMessage) {
    const std::string message =
        "** ERROR - Printer not ready - Press C to Continue, R to Retry, Q to Quit: ";
    // None of these keys is C, R or Q, so the handler is still asking when the script runs out.
    EXPECT_EQ(Handle(ErrDeviceTimeout, "abxyz{ESC}").Status, -1);  // still waiting
    EXPECT_EQ(HeadlessRow(25), StatusRow(message));
    // The message has 75 characters and ends at offset 78, so one blank remains at offset 79. An
    // ignored key echoed after the question would show there.
    EXPECT_EQ(HeadlessRow(25).substr(4 + message.size()), std::string(76 - message.size(), ' '));
}

TEST_F(ErrorHandlerTest, RetryRunsTheOperationAgain) {
    InstallErrorHandler(HandleError);
    // DeliverError returns true for a retry. The two "r" keys therefore run the loop body twice,
    // and "c" makes the third call return false and ends the loop.
    HeadlessKeys("rrc");
    int attempts = 0;
    EXPECT_EQ(HeadlessRun([&] {
                  while (DeliverError(ErrDiskNotReady)) ++attempts;
              }),
              0);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(State.ErrorFlag, True);
}

TEST_F(ErrorHandlerTest, QuitEndsTheProgramAfterSavingTheDesign) {
    MakeDesign();
    InstallErrorHandler(HandleError);
    HeadlessKeys("q");
    // DeliverError acts on Terminate by ending the program, which gives a status that is neither 0
    // (finished) nor -1 (waiting).
    const int status = HeadlessRun([] { DeliverError(ErrDiskNotReady); });
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    // State still holds the design after the run has ended, so the expected bytes can be made from
    // it here.
    EXPECT_EQ(ReadWhole(folder_ + "/RESCUE.KVN"), WriteDesignFile({State.Design, State.Results}));
}

// ---- Unexpected errors ----

TEST_F(ErrorHandlerTest, UnexpectedErrorShowsItsWindowAndWaitsForAKey) {
    // With no key queued the run stops inside the window, and the screen can be examined while the
    // handler waits.
    EXPECT_EQ(Handle(ErrInputPastEnd, "").Status, -1);  // waits for the key
    const int attribute = State.PopBack * 16 + State.PopFore;
    // Main display behind, window rows 10 to 18 and columns 10 to 70 inside its frame.
    EXPECT_EQ(HeadlessRow(1).substr(0, 21), " KORVANE  version 4.1");
    // The frame lies one cell outside the window: rows 10 to 18 and columns 10 to 70 put its
    // corners on rows 9 and 19 and columns 9 and 71.
    EXPECT_EQ(ScreenChar(9, 9), 218);
    EXPECT_EQ(ScreenChar(9, 71), 191);
    EXPECT_EQ(ScreenChar(19, 9), 192);
    EXPECT_EQ(ScreenChar(19, 71), 217);
    EXPECT_EQ(HeadlessRow(9).substr(9, 18), "[UNEXPECTED ERROR]");
    EXPECT_EQ(ScreenAttr(19, 8), State.MainBack * 16 + State.MainFore);  // no shadow
    const std::string lines[] = {
        " An unexpected error has occured of type no.  62",
        " Please quote the above number and ",
        " circumstances in any fault report",
        " This problem may have been caused ",
        " by asking a 'silly question' ",
    };
    for (int i = 0; i < 5; ++i) {
        // Row numbers count from 1 but substr from 0, so offset 11 is column 12, the column whose
        // attribute is checked below.
        EXPECT_EQ(HeadlessRow(12 + i).substr(11, lines[i].size()), lines[i]);
        EXPECT_EQ(ScreenAttr(12 + i, 12), attribute);
    }
    EXPECT_EQ(HeadlessRow(17).substr(24, 20), "HIT ANY KEY TO EXIT ");
    EXPECT_EQ(ScreenAttr(17, 25), attribute);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    // This test puts no design into State, so there is nothing to rescue.
    EXPECT_FALSE(Exists(folder_ + "/RESCUE.KVN"));
}

TEST_F(ErrorHandlerTest, UnexpectedErrorEndsTheProgramAfterAKeyWithTheDesignSaved) {
    struct EndCase {
        int Number;
        std::string Key;
    };
    // Numbers that are neither reported nor asked about; 75 lies between the reported 74 and 76.
    // The keys include Esc and a function key, since any key must end the wait and be taken whole.
    const EndCase cases[] = {{62, "x"}, {11, "{ESC}"}, {6, "{F1}"}, {75, "{ENTER}"}};
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.Number);
        // A rescue does not replace an existing file. With the last case's file still there the
        // new one would be named RESCUE2.KVN, and the comparison would read the old design.
        unlink((folder_ + "/RESCUE.KVN").c_str());
        ResetState();
        SetDefaultOptions();
        MakeDesign();
        // Gives each case its own file contents, so a file from another case cannot match.
        State.Design.Title = "ERROR " + std::to_string(c.Number);
        const Outcome outcome = Handle(c.Number, c.Key);
        EXPECT_NE(outcome.Status, 0);
        EXPECT_NE(outcome.Status, -1);
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        EXPECT_EQ(ReadWhole(folder_ + "/RESCUE.KVN"),
                  WriteDesignFile({State.Design, State.Results}));
    }
}

TEST_F(ErrorHandlerTest, UnexpectedErrorDuringAPlotReturnsToTextFirst) {
    SetScreenMode(EgaMode);
    // Makes sure the machine really left text mode; otherwise the return to text would prove
    // nothing.
    ASSERT_NE(ScreenMode(), TextMode);
    EXPECT_EQ(Handle(5, "").Status, -1);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(HeadlessRow(12).substr(11, 48), " An unexpected error has occured of type no.  5 ");
}

// ---- The rescue file ----

TEST_F(ErrorHandlerTest, RescueFileNeedsADesign) {
    EXPECT_EQ(WriteRescueFile(), "");
    EXPECT_FALSE(Exists(folder_ + "/RESCUE.KVN"));
    State.Design.Frequency = 144;  // a frequency alone is no design
    EXPECT_EQ(WriteRescueFile(), "");
}

TEST_F(ErrorHandlerTest, RescueFileGoesToTheHomeDirectory) {
    MakeDesign();
    ASSERT_EQ(mkdir((folder_ + "/home").c_str(), 0755), 0);
    struct HomeCase {
        std::string HomeDir;
        std::string Folder;
    };
    const HomeCase cases[] = {
        {"", folder_},                  // no home yet: the current directory
        {"HOME\\", folder_ + "/home"},  // a DOS name, case-blind, relative to the current folder
        {folder_ + "/home/", folder_ + "/home"},
    };
    for (const HomeCase& c : cases) {
        SCOPED_TRACE(c.HomeDir);
        State.HomeDir = c.HomeDir;
        const std::string path = WriteRescueFile();
        EXPECT_EQ(path, c.Folder + "/RESCUE.KVN");
        EXPECT_EQ(ReadWhole(c.Folder + "/RESCUE.KVN"),
                  WriteDesignFile({State.Design, State.Results}));
        // The second and third case write to the same folder, so the name must be free again or
        // the third would get RESCUE2.KVN.
        unlink(path.c_str());
    }
}

TEST_F(ErrorHandlerTest, RescueFileFallsBackToTheTemporaryFolder) {
    MakeDesign();
    const std::string tmp = folder_ + "/tmp";
    ASSERT_EQ(mkdir(tmp.c_str(), 0755), 0);
    // Points the fallback into the test's own folder, where the result can be checked. TearDown
    // restores the variable.
    setenv("TMPDIR", tmp.c_str(), 1);
    State.HomeDir = folder_ + "/missing/folder/";
    EXPECT_EQ(WriteRescueFile(), tmp + "/RESCUE.KVN");
    EXPECT_EQ(ReadWhole(tmp + "/RESCUE.KVN"), WriteDesignFile({State.Design, State.Results}));
    // A home that is a file, not a folder.
    unlink((tmp + "/RESCUE.KVN").c_str());
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // rescue runs.
    std::ofstream(folder_ + "/plain") << "x";
    State.HomeDir = folder_ + "/plain/";
    EXPECT_EQ(WriteRescueFile(), tmp + "/RESCUE.KVN");
}

// A file already there under the rescue name (a design the user saved, or an
// earlier rescue) is never replaced: the next free name is taken.
TEST_F(ErrorHandlerTest, RescueFileNeverReplacesAFileAndLeavesNoTemporaryFile) {
    MakeDesign();
    std::ofstream(folder_ + "/RESCUE.KVN") << "a design the user saved\r\n";
    EXPECT_EQ(WriteRescueFile(), folder_ + "/RESCUE2.KVN");
    EXPECT_EQ(ReadWhole(folder_ + "/RESCUE.KVN"), "a design the user saved\r\n");
    EXPECT_EQ(ReadWhole(folder_ + "/RESCUE2.KVN"), WriteDesignFile({State.Design, State.Results}));
    // Rescuing again takes the next number, even though the design has not changed.
    EXPECT_EQ(WriteRescueFile(), folder_ + "/RESCUE3.KVN");
    std::vector<std::string> names = FolderNames(folder_);
    std::sort(names.begin(), names.end());
    // The exact list also shows that no temporary file stayed behind.
    EXPECT_EQ(names, (std::vector<std::string>{"RESCUE.KVN", "RESCUE2.KVN", "RESCUE3.KVN"}));
    // The rescue file is a design file that opens again.
    DesignFileRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadWhole(folder_ + "/RESCUE2.KVN"), back, reason)) << reason;
    EXPECT_EQ(back.Design.Title, "RESCUE ME");
    EXPECT_EQ(back.Design.ElementCount, 3);
    EXPECT_FLOAT_EQ(back.Design.ElementLength[2], 0.99f);
}

// The rescue file's name matches the picker's default mask.
TEST_F(ErrorHandlerTest, RescueFileIsListedByTheDefaultMask) {
    MakeDesign();
    SetDefaultOptions();
    ASSERT_EQ(WriteRescueFile(), folder_ + "/RESCUE.KVN");
    std::vector<std::string> list;
    int attribute = 16, count = 0;
    ListDirectory(State.DirMask, list, attribute, count);
    bool listed = false;
    // Entries count from 1. The name is compared as a prefix because an entry holds more text
    // after it.
    for (int i = 1; i <= count; ++i) listed = listed || list[i].rfind("RESCUE.KVN", 0) == 0;
    EXPECT_TRUE(listed);
}


// ---- Rescued designs mentioned at the start ----

// Sets a file's modification time to seconds before now.
void SetAge(const std::string& path, int seconds) {
    // utimensat takes two times, access first and modification second. Both are set to the same
    // moment.
    timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// A rescue file newer than the last start (the time the options file was
// last touched by a start) is named on the status line of the start-up
// screen; one from before the last start, or none, is not. The start is then
// recorded: the next start says nothing of the same files.
TEST_F(ErrorHandlerTest, RescueNewerThanTheLastStartIsMentionedAtTheStart) {
    struct Case {
        const char* Name;
        std::vector<std::pair<std::string, int>> Rescues;  // name, age in seconds
        std::string Message;  // "" for none
    };
    // The options file is made 3600 seconds old, so a rescue aged 7200 is from before the last
    // start and one aged 60 is newer. In the last case 120 and 30 both count and 30 is the newest;
    // DESIGN.KVN, though newer still, is not a rescue name.
    const Case cases[] = {
        {"none", {}, ""},
        {"older only", {{"RESCUE.KVN", 7200}}, ""},
        {"one newer", {{"RESCUE.KVN", 7200}, {"RESCUE2.KVN", 60}},
         " RESCUED DESIGN FOUND: RESCUE2.KVN - OPEN IT WITH FILE / OPEN "},
        {"two newer", {{"RESCUE.KVN", 120}, {"RESCUE3.KVN", 30}, {"DESIGN.KVN", 10}},
         " 2 RESCUED DESIGNS FOUND, THE NEWEST RESCUE3.KVN - USE FILE / OPEN "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Restarts the machine so that files of the last case are not counted. The folder is then
        // asked for again, as folder_ still holds the answer from SetUp.
        HeadlessStop();
        HeadlessStart();
        ResetState();
        const std::string folder = HeadlessFolder();
        SetDefaultOptions();
        std::ofstream(folder + "/" + OptionsFileName, std::ios::binary) << WriteOptionsFile();
        // The age is set after the file is written, since writing sets the modification time to
        // now.
        SetAge(folder + "/" + OptionsFileName, 3600);
        for (const auto& [name, age] : c.Rescues) {
            std::ofstream(folder + "/" + name, std::ios::binary) << "x\r\n";
            SetAge(folder + "/" + name, age);
        }
        ASSERT_EQ(HeadlessRun([] {
                      StartUp();
                      AnnounceRescuedDesigns();
                  }),
                  0);
        if (c.Message.empty()) {
            EXPECT_EQ(HeadlessRow(25).find("RESCUE"), std::string::npos) << HeadlessRow(25);
        } else {
            EXPECT_EQ(HeadlessRow(25), StatusRow(c.Message));
        }
        // The next start knows of this one.
        ClearRows(25, 25);
        // The same files are present and row 25 was cleared, so a rescue message found now could
        // only come from this second start.
        ASSERT_EQ(HeadlessRun([] {
                      StartUp();
                      AnnounceRescuedDesigns();
                  }),
                  0);
        EXPECT_EQ(HeadlessRow(25).find("RESCUE"), std::string::npos) << HeadlessRow(25);
    }
}

}  // namespace
