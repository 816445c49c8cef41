// Open, Save, Create and the file picker on the headless machine, in its
// temporary folder.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/file_commands.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"
#include "ui/dirprog.h"

namespace {

// Runs the open, save and create commands and the file picker with scripted keys, then checks the
// files on disk, the global State, the screen and the beeps. File errors reach HandleError, which
// FileCommandsTest installs; a reported error gives two beeps, and a failed save adds two of its
// own. KeysToPick works out the arrow keys from the same kind of listing the picker shows, so
// files must exist and the mask must be set before it is called. Run returns 0 when a command
// finished and -1 when it still waits for a key. The clock is fixed to this date, which makes the
// saved bytes predictable.
const char* const Today = "12-20-2026";

// Binary mode keeps the CR LF pairs as given. The stream closes on return, so the file can be
// listed or opened at once.
void WriteLinuxFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A missing file gives an empty text, so comparing with a text that is not empty also proves that
// the file exists.
std::string ReadLinuxFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The names in a Linux folder (without "." and "..").
std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            // Hidden names stay in the list, so a temporary file left by a save is counted.
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The current directory as the picker builds it: "C:\" and the folders.
std::string DosPath() {
    // The drive is asked for once and used for both parts, so that the letter and the folder
    // belong together.
    std::string drive = CurrentDrive();
    return drive + ":\\" + CurrentDirectory(drive);
}

// The keys that pick name from the picker's listing of the current folder
// (or, with a subfolder, of that folder).
std::string KeysToPick(const std::string& name, const std::string& subfolder = "") {
    // The current folder belongs to the whole machine. It is put back after a subfolder is listed,
    // because the picker starts from it when the keys are played.
    std::string back = DosPath();
    if (!subfolder.empty()) ChangeDirectory(back + "\\" + subfolder);
    std::vector<std::string> list;
    int attribute = 16, count = 0;
    // Uses State.DirMask as the picker does. With another mask the positions would differ and the
    // keys would land on the wrong entry.
    ListDirectory(DosPath() + "\\" + State.DirMask, list, attribute, count);
    if (!subfolder.empty()) ChangeDirectory(back);
    for (int i = 1; i <= count; ++i) {
        // An entry holds the name, then a zero character and more text, so only the part before
        // the zero is compared. Without a zero, find gives npos and substr takes the whole entry.
        if (list[i].substr(0, list[i].find('\0')) == name) {
            std::string keys;
            // The bar starts on the first entry and the list counts from 1, so entry 3 needs two
            // steps down before Enter.
            for (int k = 1; k < i; ++k) keys += "{DOWN}";
            return keys + "{ENTER}";
        }
    }
    // The failure is recorded without stopping the test, and Esc lets the picker end where a wrong
    // Enter might open some other file.
    ADD_FAILURE() << name << " is not listed";
    return "{ESC}";
}

// The reference design with its texts and results.
DesignFileRecord ReferenceRecord() {
    DesignFileRecord r;
    // The comma and the quotes check that a title is read back as a whole line and not split into
    // fields.
    r.Design.Title = "2M BEAM, \"TEST\"";
    r.Design.LastSaved = "01-02-2026";
    r.Design.Source = "G4ABC";
    r.Design.Comments = "";
    r.Results.Gain = 7.54f;
    r.Results.FrontToBack = 11.2f;
    r.Results.ZinReal = 34.4f;
    r.Results.ZinImag = -16.31f;
    r.Design.ElementCount = 3;
    const float lengths[] = {1.04f, 0.98f, 0.92f};
    const float spacings[] = {0, 0.4f, 0.7f};
    for (int i = 1; i <= 3; ++i) {
        // Design slots count from 1 and the arrays here from 0. Slot 0 is not filled.
        r.Design.ElementLength[i] = lengths[i - 1];
        r.Design.ElementSpacing[i] = spacings[i - 1];
        r.Design.ElementDiameter[i] = 0.006f;
    }
    r.Design.Frequency = 144;
    return r;
}

// Another design in memory: 5 elements at 50 MHz.
void MakeOtherDesign() {
    State.Design.Frequency = 50;
    State.Design.ElementCount = 5;
    for (int i = 1; i <= 5; ++i) {
        // Gives 2.95 for element 1 down to 2.75 for element 5. With five elements, slots 4 and 5
        // show whether opening a three-element file clears what was there.
        State.Design.ElementLength[i] = 3 - 0.05f * i;
        State.Design.ElementSpacing[i] = 0.8f * (i - 1);
        State.Design.ElementDiameter[i] = 0.01f + 0.001f * i;
    }
    State.Design.Title = "SIX METRE";
    // Only a name in State; no such file is created.
    State.FileName = "C:\\OLD.KVN";
    State.Results.Gain = 9.1f;
}

// Floats are compared exactly because a refused or cancelled command must leave them untouched.
// Slots above the element count are included. MatchType and ScaleDiameter are left out, since
// OpenDesign sets them even when it is cancelled.
void ExpectSameDesign(const DesignState& before) {
    EXPECT_EQ(State.Design.Frequency, before.Design.Frequency);
    EXPECT_EQ(State.Design.ElementCount, before.Design.ElementCount);
    for (int i = 1; i <= MaxElements; ++i) {
        EXPECT_EQ(State.Design.ElementLength[i], before.Design.ElementLength[i]) << i;
        EXPECT_EQ(State.Design.ElementSpacing[i], before.Design.ElementSpacing[i]) << i;
        EXPECT_EQ(State.Design.ElementDiameter[i], before.Design.ElementDiameter[i]) << i;
    }
    EXPECT_EQ(State.Design.Title, before.Design.Title);
    EXPECT_EQ(State.FileName, before.FileName);
    EXPECT_EQ(State.Results.Gain, before.Results.Gain);
}

// Makes a folder named after the process, points TMPDIR to it, and starts the headless machine
// inside it. TearDown undoes this in reverse order.
class FileCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The picker names folders by their full DOS path. The temporary
        // folder's own alias changes whenever other tests add or remove
        // folders beside it, so this test's folder is made inside a folder of
        // its own whose name is a DOS name (and so never an alias).
        char base[32];
        // The mask keeps six hexadecimal digits, so the name has the eight characters a DOS name
        // allows. Process 43981 gives KF00ABCD.
        std::snprintf(base, sizeof base, "/tmp/KF%06X", static_cast<unsigned>(getpid()) & 0xFFFFFF);
        base_ = base;
        mkdir(base_.c_str(), 0755);
        const char* tmp = std::getenv("TMPDIR");
        hadTmp_ = tmp != nullptr;
        // Copied before the setenv below, which may invalidate the pointer.
        if (hadTmp_) savedTmp_ = tmp;
        // Must come before HeadlessStart, which makes its folder under TMPDIR.
        setenv("TMPDIR", base_.c_str(), 1);
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        HeadlessSetClock(Today, "21:30:00");
        folder = HeadlessFolder();
    }
    void TearDown() override {
        // A test that stopped at a failed assertion may have left the simulated failure armed, and
        // it would break writes in the next test.
        FileSimulateWriteFailure(0, 0);
        HeadlessStop();
        if (hadTmp_) {
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        // rmdir removes an empty folder only, so this has to follow HeadlessStop.
        rmdir(base_.c_str());
    }

    // Queues the keys, then runs the body. A script that is too short shows as -1 and does not
    // hang the test.
    int Run(const std::string& keys, const std::function<void()>& body) {
        HeadlessKeys(keys);
        return HeadlessRun(body);
    }

    std::string folder;
    std::string base_;
    std::string savedTmp_;
    bool hadTmp_ = false;
};

// ---- Open ----

TEST_F(FileCommandsTest, OpenReadsPickedFile) {
    WriteLinuxFile(folder + "/GOOD.KVN", WriteDesignFile(ReferenceRecord()));
    MakeOtherDesign();
    // Set to a value that a successful open must clear.
    State.MatchType = "GAMMA";
    // Taken before the open, because the picker can change the current folder.
    const std::string dosFolder = DosPath();
    EXPECT_EQ(Run(KeysToPick("GOOD.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.FileName, dosFolder + "\\GOOD.KVN");
    EXPECT_EQ(State.Design.Title, "2M BEAM, \"TEST\"");
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    EXPECT_EQ(State.Design.Source, "G4ABC");
    EXPECT_EQ(State.Design.Comments, "");
    EXPECT_FLOAT_EQ(State.Results.Gain, 7.54f);
    EXPECT_FLOAT_EQ(State.Results.FrontToBack, 11.2f);
    EXPECT_FLOAT_EQ(State.Results.ZinReal, 34.4f);
    EXPECT_FLOAT_EQ(State.Results.ZinImag, -16.31f);
    EXPECT_FLOAT_EQ(State.Design.Frequency, 144);
    ASSERT_EQ(State.Design.ElementCount, 3);
    EXPECT_FLOAT_EQ(State.Design.ElementLength[2], 0.98f);
    EXPECT_FLOAT_EQ(State.Design.ElementSpacing[3], 0.7f);
    // The slots of the old design above the new count are empty.
    EXPECT_EQ(State.Design.ElementLength[4], 0);
    EXPECT_EQ(State.Design.ElementDiameter[5], 0);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_FLOAT_EQ(State.ScaleDiameter, 0.006f);
    // Offset 1 is column 2. The 6 is the length of "FILE: ".
    EXPECT_EQ(HeadlessRow(3).substr(1, 6 + State.FileName.size()), "FILE: " + State.FileName);
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(FileCommandsTest, OpenAcceptsAnyFirstLineStartingWithId) {
    std::string bytes = WriteDesignFile(ReferenceRecord());
    // Replaces the first line up to its CR and leaves the CR LF in place. The new line still
    // starts with the id but is otherwise different.
    bytes.replace(0, bytes.find('\r'), "QZ5ORBanything");
    WriteLinuxFile(folder + "/SHORT.KVN", bytes);
    EXPECT_EQ(Run(KeysToPick("SHORT.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.Design.ElementCount, 3);
}

TEST_F(FileCommandsTest, OpenCancelledKeepsDesign) {
    MakeOtherDesign();
    State.MatchType = "TEE";
    State.ScaleDiameter = 0.001f;
    DesignState before = State;
    EXPECT_EQ(Run("{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(State.MatchType, "");
    // Element 2 of the other design has diameter 0.01 + 0.002 = 0.012, so the 0.001 set above must
    // have been replaced even though nothing was opened.
    EXPECT_FLOAT_EQ(State.ScaleDiameter, State.Design.ElementDiameter[2]);
}

TEST_F(FileCommandsTest, OpenRefusesOtherFiles) {
    WriteLinuxFile(folder + "/NOTES.KVN", "Shopping list\r\nmilk\r\n");
    MakeOtherDesign();
    DesignState before = State;
    // The picker comes back after the refusal, so the script needs an Esc to end the command.
    EXPECT_EQ(Run(KeysToPick("NOTES.KVN") + "{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_FALSE(FileIsOpen(1));
}

// Files that start right but cannot be read whole.
struct BrokenFile {
    const char* Name;
    // Takes the bytes of a good file and returns the damaged ones.
    std::function<std::string(const std::string&)> Break;
};

// Test names instead of bytes in failure reports.
void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << c.Name;
}

// Keeps the first lines together with their CR LF. The text must have at least that many lines,
// since the result of find is used unchecked.
std::string CutAfterLines(const std::string& bytes, int lines) {
    size_t pos = 0;
    for (int i = 0; i < lines; ++i) pos = bytes.find("\r\n", pos) + 2;
    return bytes.substr(0, pos);
}

// Lines count from 1. The CR LF of the replaced line is kept, so the lines after it do not move.
// The line must exist and end in CR LF.
std::string ReplaceLine(const std::string& bytes, int line, const std::string& text) {
    size_t start = 0;
    for (int i = 1; i < line; ++i) start = bytes.find("\r\n", start) + 2;
    size_t end = bytes.find("\r\n", start);
    return bytes.substr(0, start) + text + bytes.substr(end);
}

const BrokenFile BrokenFiles[] = {
    {"EndsInElements", [](const std::string& b) { return CutAfterLines(b, 12); }},
    {"EndsBeforeFrequency", [](const std::string& b) { return CutAfterLines(b, 13); }},
    {"OnlyIdLine", [](const std::string& b) { return CutAfterLines(b, 1); }},
    {"CountTooLarge", [](const std::string& b) { return ReplaceLine(b, 10, " 25 "); }},
    {"CountNegative", [](const std::string& b) { return ReplaceLine(b, 10, "-1 "); }},
    {"GainNotNumber", [](const std::string& b) { return ReplaceLine(b, 6, " seven "); }},
};

class OpenBrokenTest : public FileCommandsTest, public ::testing::WithParamInterface<BrokenFile> {};

// The damage lies behind a valid first line, so it is met when reading has already begun. The
// checks prove that no part of the file reached State.
TEST_P(OpenBrokenTest, LeavesDesignInMemory) {
    WriteLinuxFile(folder + "/BROKEN.KVN", GetParam().Break(WriteDesignFile(ReferenceRecord())));
    MakeOtherDesign();
    DesignState before = State;
    EXPECT_EQ(Run(KeysToPick("BROKEN.KVN") + "{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_FALSE(FileIsOpen(1));
}

// Names the cases after their Name field, which must therefore be unique and made of letters,
// digits or underscores, as the test library requires.
INSTANTIATE_TEST_SUITE_P(Files, OpenBrokenTest, ::testing::ValuesIn(BrokenFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileCommandsTest, OpenAfterRefusalTakesNextPick) {
    const std::string good = WriteDesignFile(ReferenceRecord());
    WriteLinuxFile(folder + "/BROKEN.KVN", CutAfterLines(good, 12));
    WriteLinuxFile(folder + "/GOOD.KVN", good);
    MakeOtherDesign();
    // Both scripts are worked out before the command runs. After a refusal the picker starts again
    // at the first entry, so the second script can count from the top.
    EXPECT_EQ(Run(KeysToPick("BROKEN.KVN") + KeysToPick("GOOD.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_EQ(State.FileName, DosPath() + "\\GOOD.KVN");
}

// A file that cannot be opened: the error handler reports it (two beeps)
// and the picker comes back. Root reads every file, so the file system
// identity is dropped for the duration of the command.
TEST_F(FileCommandsTest, OpenFailingFileShowsPickerAgain) {
    WriteLinuxFile(folder + "/SECRET.KVN", WriteDesignFile(ReferenceRecord()));
    chmod((folder + "/SECRET.KVN").c_str(), 0);
    // Lets the unprivileged identity enter and list the folder, so that the file itself is what
    // fails.
    chmod(folder.c_str(), 0755);
    MakeOtherDesign();
    DesignState before = State;
    // Worked out before the identity is dropped, so this listing is made with the test's full
    // rights.
    const std::string keys = KeysToPick("SECRET.KVN") + "{ESC}";
    const bool wasRoot = geteuid() == 0;
    if (wasRoot) setfsuid(65534);
    const int status = Run(keys, [] { OpenDesign(); });
    // Restored before the checks, so that they and the clean-up run with the usual rights.
    if (wasRoot) setfsuid(0);
    EXPECT_EQ(status, 0);
    ExpectSameDesign(before);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_FALSE(FileIsOpen(1));
}

TEST_F(FileCommandsTest, OpenLongLowerCaseNameThroughAlias) {
    WriteLinuxFile(folder + "/my yagi design.kvn", WriteDesignFile(ReferenceRecord()));
    const std::string alias = DosNameOf(folder, "my yagi design.kvn");
    // The name has lower case letters, blanks and too many characters for DOS, so the picker must
    // offer it under another name.
    EXPECT_NE(alias, "my yagi design.kvn");
    EXPECT_EQ(Run(KeysToPick(alias), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.Design.ElementCount, 3);
    EXPECT_EQ(ResolveDosName(State.FileName), folder + "/my yagi design.kvn");
}

TEST_F(FileCommandsTest, OpenedFileSavesBackToItself) {
    WriteLinuxFile(folder + "/my yagi design.kvn", WriteDesignFile(ReferenceRecord()));
    const std::string alias = DosNameOf(folder, "my yagi design.kvn");
    EXPECT_EQ(Run(KeysToPick(alias),
                  [] {
                      OpenDesign();
                      State.Design.Title = "CHANGED";
                      SaveDesign();
                  }),
              0);
    // Still one file: the save went to the long name and did not create a second file under the
    // alias.
    EXPECT_EQ(FolderNames(folder).size(), 1u);
    DesignFileRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadLinuxFile(folder + "/my yagi design.kvn"), back, reason));
    EXPECT_EQ(back.Design.Title, "CHANGED");
}

// The alias of an opened file changes when a file of a similar name comes
// beside it; Save still writes the file that was opened.
TEST_F(FileCommandsTest, SaveAfterAliasChangedWritesTheOpenedFile) {
    WriteLinuxFile(folder + "/my yagi design.kvn", WriteDesignFile(ReferenceRecord()));
    const std::string alias = DosNameOf(folder, "my yagi design.kvn");
    EXPECT_EQ(Run(KeysToPick(alias), [] { OpenDesign(); }), 0);
    // The name shown to the user must stay the same after the save, even though it no longer
    // resolves to the opened file.
    const std::string shown = State.FileName;
    WriteLinuxFile(folder + "/my yagi design backup.kvn", "backup\r\n");
    // Makes sure the new neighbour really changed the alias. If the old name still led to the
    // opened file, the save below would prove nothing.
    ASSERT_NE(ResolveDosName(shown), folder + "/my yagi design.kvn");
    State.Design.Title = "CHANGED";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_EQ(State.FileName, shown);
    EXPECT_EQ(FolderNames(folder).size(), 2u);
    DesignFileRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadLinuxFile(folder + "/my yagi design.kvn"), back, reason));
    EXPECT_EQ(back.Design.Title, "CHANGED");
    EXPECT_EQ(ReadLinuxFile(folder + "/my yagi design backup.kvn"), "backup\r\n");
}

// The same for the folder the design was opened from.
TEST_F(FileCommandsTest, SaveAfterFolderAliasChangedWritesTheOpenedFile) {
    mkdir((folder + "/My Antennas").c_str(), 0755);
    WriteLinuxFile(folder + "/My Antennas/REF.KVN", WriteDesignFile(ReferenceRecord()));
    const std::string sub = DosNameOf(folder, "My Antennas");
    // Two picks in one script, first the folder and then the file in it. The second is worked out
    // from the subfolder's own listing.
    EXPECT_EQ(Run(KeysToPick(sub) + KeysToPick("REF.KVN", sub), [] { OpenDesign(); }), 0);
    ASSERT_EQ(State.Design.ElementCount, 3);
    mkdir((folder + "/My Antennas old").c_str(), 0755);
    // Without this change of alias the test could not tell a remembered file from a name resolved
    // again.
    ASSERT_NE(ResolveDosName(State.FileName), folder + "/My Antennas/REF.KVN");
    State.Design.Title = "CHANGED";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    DesignFileRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadLinuxFile(folder + "/My Antennas/REF.KVN"), back, reason));
    EXPECT_EQ(back.Design.Title, "CHANGED");
    // The folder that joined later must not receive the design.
    EXPECT_TRUE(FolderNames(folder + "/My Antennas old").empty());
}

// Open, Save and Create clear the changed mark; a failed save keeps it.
TEST_F(FileCommandsTest, ChangedMarkClearedByOpenSaveAndCreate) {
    WriteLinuxFile(folder + "/REF.KVN", WriteDesignFile(ReferenceRecord()));
    MarkDesignChanged();
    EXPECT_EQ(Run(KeysToPick("REF.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_FALSE(State.DesignChanged);
    MarkDesignChanged();
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_FALSE(State.DesignChanged);
    MarkDesignChanged();
    EXPECT_EQ(Run("NEW.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_FALSE(State.DesignChanged);
    MarkDesignChanged();
    State.FileName = "NOSUCH\\OUT.KVN";
    // The command ends normally with 0 although the save failed. Only the mark that stays set
    // tells that the changes are not on disk.
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_TRUE(State.DesignChanged);
}

// ---- Open without the picker (a design file named at start) ----

// What Open leaves of a design, to compare two ways of opening.
struct OpenedDesign {
    std::string FileName, Title, LastSaved, Source, MatchType;
    float Gain, ScaleDiameter, Frequency;
    int Count;
    // Three values for each slot, in the order length, spacing, diameter.
    std::vector<float> Elements;
};

OpenedDesign Opened() {
    // The values must follow the order in which OpenedDesign declares its fields: five texts,
    // three floats, the count, then the list.
    OpenedDesign d{State.FileName,     State.Design.Title, State.Design.LastSaved,     State.Design.Source,
                   State.MatchType,    State.Results.Gain,  State.ScaleDiameter, State.Design.Frequency,
                   State.Design.ElementCount, {}};
    // Goes through every slot, not just those in use, so leftovers of the previous design make two
    // results differ.
    for (int i = 1; i <= MaxElements; ++i) {
        d.Elements.push_back(State.Design.ElementLength[i]);
        d.Elements.push_back(State.Design.ElementSpacing[i]);
        d.Elements.push_back(State.Design.ElementDiameter[i]);
    }
    return d;
}

// Exact comparison is right for the floats: both ways read the same text, so the values must agree
// to the last bit.
void ExpectSameOpened(const OpenedDesign& a, const OpenedDesign& b) {
    EXPECT_EQ(a.FileName, b.FileName);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.LastSaved, b.LastSaved);
    EXPECT_EQ(a.Source, b.Source);
    EXPECT_EQ(a.MatchType, b.MatchType);
    EXPECT_EQ(a.Gain, b.Gain);
    EXPECT_EQ(a.ScaleDiameter, b.ScaleDiameter);
    EXPECT_EQ(a.Frequency, b.Frequency);
    EXPECT_EQ(a.Count, b.Count);
    EXPECT_EQ(a.Elements, b.Elements);
}

TEST_F(FileCommandsTest, NamedFileOpensAsThePickedOne) {
    // The folder must exist for the paths that go into it and back out with "..".
    mkdir((folder + "/beams").c_str(), 0755);
    WriteLinuxFile(folder + "/two metre beam.kvn", WriteDesignFile(ReferenceRecord()));
    WriteLinuxFile(folder + "/GOOD.KVN", WriteDesignFile(ReferenceRecord()));
    struct Case {
        std::string Pick;
        std::vector<std::string> Paths;  // Linux paths naming the same file
    } cases[] = {
        {"GOOD.KVN", {"GOOD.KVN", "./beams/../GOOD.KVN", folder + "/GOOD.KVN"}},
        {DosNameOf(folder, "two metre beam.kvn"),
         {"two metre beam.kvn", "beams/../two metre beam.kvn", folder + "/two metre beam.kvn"}},
    };
    for (const Case& c : cases) {
        MakeOtherDesign();
        State.MatchType = "GAMMA";
        ASSERT_EQ(Run(KeysToPick(c.Pick), [] { OpenDesign(); }), 0);
        const OpenedDesign picked = Opened();
        // Proves that the picked file was really opened. If it had failed, a failed open by name
        // could match it.
        ASSERT_EQ(picked.Count, 3) << c.Pick;
        for (const std::string& path : c.Paths) {
            // Puts a different design in place before each open, so a value left from the previous
            // one cannot pass as freshly read.
            MakeOtherDesign();
            State.MatchType = "GAMMA";
            const std::string name = DosNameOfLinuxPath(path);
            // No keys are queued, so a picker or a question would leave the run waiting with -1.
            ASSERT_EQ(Run("", [&] { OpenDesignNamed(name); }), 0);
            SCOPED_TRACE(path);
            ExpectSameOpened(Opened(), picked);
            EXPECT_EQ(HeadlessBeepCount(), 0);
        }
    }
}

// The file does not say which model computed its results: opened, they are
// shown as saved, whatever model computed the results before; a file without
// results shows no label.
TEST_F(FileCommandsTest, OpenedResultsAreShownAsSaved) {
    DesignFileRecord withoutResults = ReferenceRecord();
    // Replaces the results with a fresh record, so the file has none to show.
    withoutResults.Results = ResultsRecord();
    WriteLinuxFile(folder + "/SAVED.KVN", WriteDesignFile(ReferenceRecord()));
    WriteLinuxFile(folder + "/BARE.KVN", WriteDesignFile(withoutResults));
    struct Case {
        const char* Path;
        const char* Row6;  // from column 2
    } cases[] = {
        {"SAVED.KVN", "RESULTS AS SAVED"},
        {"BARE.KVN", "                "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        MakeOtherDesign();
        State.Model = EngineModel::MomentMethod;
        // Old results marked with a model. Opening must remove the mark, or the loaded figures
        // would seem to come from that model.
        State.Results = {9, 9, 9, 9, EngineModel::MomentMethod};
        const std::string name = DosNameOfLinuxPath(c.Path);
        ASSERT_EQ(Run("", [&] { OpenDesignNamed(name); }), 0);
        EXPECT_FALSE(State.Results.Model.has_value());
        EXPECT_EQ(HeadlessRow(6).substr(1, 16), c.Row6);
        // The model chosen for the next calculation is a separate setting and must survive the
        // open.
        EXPECT_EQ(State.Model, EngineModel::MomentMethod);
    }
}

TEST_F(FileCommandsTest, NamedFileThatCannotBeReadKeepsTheDesignAndSaysWhy) {
    const std::string good = WriteDesignFile(ReferenceRecord());
    WriteLinuxFile(folder + "/NOTES.KVN", "Shopping list\r\nmilk\r\n");
    WriteLinuxFile(folder + "/SHORT.KVN", CutAfterLines(good, 12));
    struct Case {
        const char* Path;
        const char* Status;  // on row 25 from column 5
    } cases[] = {
        {"NOTES.KVN", "Not a KORVANE file"},
        {"SHORT.KVN", " FILE NOT READ: "},
        {"MISSING.KVN", "File not found"},
    };
    for (const Case& c : cases) {
        MakeOtherDesign();
        DesignState before = State;
        const std::string name = DosNameOfLinuxPath(c.Path);
        // Without a picker there is nothing to return to: the command ends by itself and needs no
        // Esc.
        ASSERT_EQ(Run("", [&] { OpenDesignNamed(name); }), 0);
        SCOPED_TRACE(c.Path);
        ExpectSameDesign(before);
        EXPECT_NE(HeadlessRow(25).find(c.Status), std::string::npos) << HeadlessRow(25);
        // A lower limit only: the exact number of beeps is not fixed for the three kinds of
        // failure.
        EXPECT_GE(HeadlessBeepCount(), 2);
        EXPECT_FALSE(FileIsOpen(1));
    }
}

// ---- Save ----

// The reference design after the editor: results cleared.
void MakeReferenceInMemory() {
    const DesignFileRecord reference = ReferenceRecord();
    State.Design = reference.Design;
    State.Results = reference.Results;
    State.Results.Gain = State.Results.FrontToBack = State.Results.ZinReal = State.Results.ZinImag = 0;
}

std::string Blanks(int n) {
    return std::string(n, ' ');
}

std::string ExpectedReferenceBytes() {
    return std::string("QZ5ORB KORVANE FILE\r\n") + "2M BEAM, \"TEST\"\r\n" + Today +
           "\r\n"
           "G4ABC\r\n"
           "\r\n"
           " 0 \r\n 0 \r\n 0 \r\n 0 \r\n"
           " 3 \r\n" +
           " 1.04" + Blanks(9) + " 0" + Blanks(12) + " .006 \r\n" + " .98" + Blanks(10) + " .4" +
           Blanks(11) + " .006 \r\n" + " .92" + Blanks(10) + " .7" + Blanks(11) + " .006 \r\n" +
           " 144 \r\n";
}

TEST_F(FileCommandsTest, SaveWithoutDesignDoesNothing) {
    EXPECT_EQ(Run("",
                  [] {
                      // The mark must still be there afterwards, which shows that the command did
                      // not draw over this part of the screen.
                      PutText("MARK", 10, 10, 7);
                      SaveDesign();
                  }),
              0);
    EXPECT_EQ(HeadlessRow(10).substr(9, 4), "MARK");
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, CreateWithoutDesignDoesNothing) {
    EXPECT_EQ(Run("X.KVN{ENTER}",
                  [] {
                      PutText("MARK", 10, 10, 7);
                      SaveDesignAs();
                  }),
              0);
    EXPECT_EQ(HeadlessRow(10).substr(9, 4), "MARK");
    // All six keys are unread, the five characters of X.KVN and Enter, so no name was asked for.
    EXPECT_EQ(HeadlessKeysLeft(), 6);
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, SaveWritesFileBytes) {
    MakeReferenceInMemory();
    // A name without a folder is taken from the current folder, which is the test's own.
    State.FileName = "OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(State.Design.LastSaved, Today);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_FALSE(FileIsOpen(1));
}

// A design never saved has no file: Save asks for a name as Create does, and
// Esc there writes nothing.
TEST_F(FileCommandsTest, SaveWithoutNameAsksForOne) {
    MakeReferenceInMemory();
    // NONE is what ResetState leaves when there is no file, and it is the value that makes
    // SaveDesign ask.
    EXPECT_EQ(State.FileName, "NONE");
    EXPECT_EQ(Run("{ESC}", [] { SaveDesign(); }), 0);
    EXPECT_TRUE(FolderNames(folder).empty());
    EXPECT_EQ(State.FileName, "NONE");
    EXPECT_EQ(Run("NEW.KVN{ENTER}", [] { SaveDesign(); }), 0);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"NEW.KVN"});
    EXPECT_EQ(ReadLinuxFile(folder + "/NEW.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(State.FileName, "NEW.KVN");
}

TEST_F(FileCommandsTest, SaveIntoMissingFolderReportsNotSaved) {
    MakeReferenceInMemory();
    State.FileName = "NOSUCH\\OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    // Two beeps of the error handler's "Path not found", two of ours.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    // The date in memory changes only with a successful save, so it keeps the value from the
    // reference record.
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, FailedSaveKeepsOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "the file that was there\r\n");
    MakeReferenceInMemory();
    State.FileName = "OUT.KVN";
    // The disk fills up after 40 bytes of the new file.
    FileSimulateWriteFailure(ENOSPC, 40);
    // The first two lines take 21 and 17 bytes with their CR LF, 38 in all, so the failure comes
    // two characters into the date line, when part of the file is already written.
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    FileSimulateWriteFailure(0, 0);
    // The old contents survive whole, so a save must not write straight into the existing file.
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), "the file that was there\r\n");
    EXPECT_EQ(FolderNames(folder).size(), 1u) << "no temporary file is left";
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    // Two beeps for the error that was reported and two for the save that failed.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_FALSE(FileIsOpen(1));
}

TEST_F(FileCommandsTest, SaveReplacesOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "the file that was there\r\n");
    MakeReferenceInMemory();
    State.FileName = "OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    // The match is exact, so nothing of the longer or shorter old contents may remain.
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(FolderNames(folder).size(), 1u);
}

TEST_F(FileCommandsTest, SaveOverFolderReportsNotSaved) {
    mkdir((folder + "/SUB").c_str(), 0755);
    MakeReferenceInMemory();
    // The name of an existing folder, which cannot be written as a file.
    State.FileName = "SUB";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    // Two beeps of the error handler's "Invalid file name", two of ours.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    EXPECT_EQ(FolderNames(folder + "/SUB").size(), 0u);
}

// ---- Create ----

TEST_F(FileCommandsTest, CreateOverFolderAsksAgain) {
    mkdir((folder + "/SUB").c_str(), 0755);
    MakeReferenceInMemory();
    // Unlike SaveDesign, a failed open does not end this command: it waits for another name, so
    // the run ends with -1.
    EXPECT_EQ(Run("SUB{ENTER}", [] { SaveDesignAs(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(3).substr(1, 9), "FILE: SUB");
    // The field offers SUB again after the failure. Typing replaces it: the file lands in
    // SUB/IN.KVN, not under a name with SUB twice.
    EXPECT_EQ(Run("SUB{ENTER}SUB\\IN.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/SUB/IN.KVN"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, CreateAsksForName) {
    MakeReferenceInMemory();
    // No key is queued, so the command stops at the field and the prompt can be read from the
    // screen.
    EXPECT_EQ(Run("", [] { SaveDesignAs(); }), -1);
    const std::string prompt = " ENTER THE FILE NAME [DRIVE AND DIRECTORY OPTIONAL] OR ESC TO QUIT";
    EXPECT_EQ(HeadlessRow(25).substr(4, prompt.size()), prompt);
    EXPECT_EQ(HeadlessRow(3).substr(1, 10), "FILE: NONE");
    EXPECT_EQ(CursorRow(), 3);
    // The label starts in column 2 and has six characters, so the field begins in column 8.
    EXPECT_EQ(CursorColumn(), 8);
}

TEST_F(FileCommandsTest, CreateWritesNamedFile) {
    MakeReferenceInMemory();
    EXPECT_EQ(Run("NEW.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "NEW.KVN");
    EXPECT_EQ(State.Design.LastSaved, Today);
    EXPECT_EQ(ReadLinuxFile(folder + "/NEW.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(HeadlessRow(3).substr(1, 13), "FILE: NEW.KVN");
}

TEST_F(FileCommandsTest, CreateEscRestoresName) {
    MakeReferenceInMemory();
    State.FileName = "KEEP.KVN";
    // The name typed before Esc must be dropped, both in State and on the screen.
    EXPECT_EQ(Run("OTHER.KVN{ESC}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "KEEP.KVN");
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    EXPECT_TRUE(FolderNames(folder).empty());
    EXPECT_EQ(HeadlessRow(3).substr(1, 14), "FILE: KEEP.KVN");
}

TEST_F(FileCommandsTest, CreateAsksAgainAfterFailedOpen) {
    MakeReferenceInMemory();
    EXPECT_EQ(Run("NOSUCH\\X.KVN{ENTER}", [] { SaveDesignAs(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    // The field offers the name that failed.
    EXPECT_EQ(HeadlessRow(3).substr(1, 18), "FILE: NOSUCH\\X.KVN");
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, CreateAfterFailedOpenWritesSecondName) {
    MakeReferenceInMemory();
    // One script plays both attempts: the first name fails because its folder is missing, and the
    // second is accepted without starting the command again.
    EXPECT_EQ(Run("NOSUCH\\X.KVN{ENTER}GOOD.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "GOOD.KVN");
    EXPECT_EQ(ReadLinuxFile(folder + "/GOOD.KVN"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, CreateEscAfterFailedOpenRestoresName) {
    MakeReferenceInMemory();
    State.FileName = "KEEP.KVN";
    EXPECT_EQ(Run("NOSUCH\\X.KVN{ENTER}{ESC}", [] { SaveDesignAs(); }), 0);
    // Esc brings back the name from before the command, not the one that failed.
    EXPECT_EQ(State.FileName, "KEEP.KVN");
    EXPECT_TRUE(FolderNames(folder).empty());
}

// A name longer than the 40-character field is offered without its folders
// and written only once the user accepts it; Esc writes nothing.
TEST_F(FileCommandsTest, CreateWithNameTooLongForFieldOffersItsLastPart) {
    MakeReferenceInMemory();
    const std::string deep = "C:\\HOME\\HAM\\ANTENNAS\\2M\\BEAMS\\TEST\\REF144.KVN";
    // The name has 45 characters, five more than the field holds.
    ASSERT_GT(deep.size(), 40u);
    // A file that must come through untouched; it is checked after the Esc and again after the
    // save.
    WriteLinuxFile(folder + "/ERROR", "keep\r\n");
    State.FileName = deep;
    EXPECT_EQ(Run("{ESC}", [] { SaveDesignAs(); }), 0);
    // Cancelling restores the full name, not the shortened one that the field showed.
    EXPECT_EQ(State.FileName, deep);
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"ERROR"});
    EXPECT_EQ(Run("", [] { SaveDesignAs(); }), -1);
    // The two blanks at the end show that the offered name is not followed by other text.
    EXPECT_EQ(HeadlessRow(3).substr(1, 18), "FILE: REF144.KVN  ");
    // Enter alone accepts the offered name, which then has no folder, so the file goes to the
    // current folder.
    EXPECT_EQ(Run("{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "REF144.KVN");
    EXPECT_EQ(ReadLinuxFile(folder + "/REF144.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(ReadLinuxFile(folder + "/ERROR"), "keep\r\n");
}

// Create over an existing file other than the design's own asks first; N asks
// for the name again, Y replaces it.
TEST_F(FileCommandsTest, CreateOverExistingFileAsks) {
    struct Case {
        const char* Keys;
        const char* Written;  // the file that gets the design
        const char* Kept;     // the file left as it was ("" none)
    };
    const Case cases[] = {
        {"OTHER.KVN{ENTER}Y", "OTHER.KVN", ""},
        {"OTHER.KVN{ENTER}NNEW.KVN{ENTER}", "NEW.KVN", "OTHER.KVN"},
        {"OTHER.KVN{ENTER}n{ESC}", "", "OTHER.KVN"},
    };
    for (const Case& c : cases) {
        // Clears the folder, because NEW.KVN from an earlier case would itself bring up the
        // question.
        for (const std::string& name : FolderNames(folder)) unlink((folder + "/" + name).c_str());
        WriteLinuxFile(folder + "/OTHER.KVN", "old\r\n");
        MakeReferenceInMemory();
        // Gives the design a file of its own, so that OTHER.KVN counts as somebody else's.
        State.FileName = "MINE.KVN";
        EXPECT_EQ(Run(c.Keys, [] { SaveDesignAs(); }), 0) << c.Keys;
        if (*c.Written) {
            EXPECT_EQ(ReadLinuxFile(folder + "/" + c.Written), ExpectedReferenceBytes()) << c.Keys;
        }
        if (*c.Kept) {
            EXPECT_EQ(ReadLinuxFile(folder + "/" + c.Kept), "old\r\n") << c.Keys;
        }
    }
    // The question on the status line, while it waits.
    MakeReferenceInMemory();
    State.FileName = "MINE.KVN";
    // Relies on OTHER.KVN being left by the last case of the loop; without that file no question
    // would appear.
    EXPECT_EQ(Run("OTHER.KVN{ENTER}", [] { SaveDesignAs(); }), -1);
    EXPECT_EQ(HeadlessRow(25).substr(0, 36), "     FILE EXISTS - REPLACE IT (Y/N) ");
}

// The file the design came from is replaced without a question.
TEST_F(FileCommandsTest, CreateOverOwnFileDoesNotAsk) {
    WriteLinuxFile(folder + "/MINE.KVN", WriteDesignFile(ReferenceRecord()));
    EXPECT_EQ(Run(KeysToPick("MINE.KVN"), [] { OpenDesign(); }), 0);
    State.Design.Title = "CHANGED";
    // The script has no Y, so a question would leave the run waiting and return -1.
    EXPECT_EQ(Run("{ENTER}", [] { SaveDesignAs(); }), 0);
    DesignFileRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadLinuxFile(folder + "/MINE.KVN"), back, reason)) << reason;
    EXPECT_EQ(back.Design.Title, "CHANGED");
}

TEST_F(FileCommandsTest, CreateFailedWriteKeepsOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "old\r\n");
    MakeReferenceInMemory();
    FileSimulateWriteFailure(ENOSPC, 10);
    // Y answers the question about the existing file. The write then fails after 10 bytes, and the
    // command ends with 0: a failed write does not ask for another name, as a failed open does.
    EXPECT_EQ(Run("OUT.KVN{ENTER}Y", [] { SaveDesignAs(); }), 0);
    FileSimulateWriteFailure(0, 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), "old\r\n");
    EXPECT_EQ(FolderNames(folder).size(), 1u);
    EXPECT_EQ(State.Design.LastSaved, "01-02-2026");
    EXPECT_EQ(HeadlessRow(25).substr(4, 26), " *** ERROR FILE NOT SAVED ");
}

// ---- The file picker ----

class PickFileTest : public FileCommandsTest {
  protected:
    void SetUp() override {
        FileCommandsTest::SetUp();
        mkdir((folder + "/SUB1").c_str(), 0755);
        mkdir((folder + "/SUB2").c_str(), 0755);
        WriteLinuxFile(folder + "/A.KVN", "x");
        WriteLinuxFile(folder + "/B.TXT", "x");
        WriteLinuxFile(folder + "/long design name.kvn", "x");
        WriteLinuxFile(folder + "/SUB1/DEEP.KVN", "x");
        WriteLinuxFile(folder + "/SUB1/OTHER.DAT", "x");
        // The folder the picker starts in, taken after the base SetUp has started the machine.
        top = DosPath();
    }

    // The screen rows 2 to 23 as one text.
    static std::string Screen() {
        std::string all;
        for (int row = 2; row <= 23; ++row) all += HeadlessRow(row) + "\n";
        return all;
    }

    std::string Pick(const std::string& keys) {
        // Differs from the empty text that Esc gives, so a pick that never returned is not
        // mistaken for a cancelled one.
        std::string chosen = "unset";
        HeadlessKeys(keys);
        EXPECT_EQ(HeadlessRun([&] { chosen = PickFile(); }), 0);
        return chosen;
    }

    std::string top;
};

// Every file of a folder of 300 designs can be picked, the last one too.
TEST_F(PickFileTest, LargeFolderEveryFileCanBePicked) {
    for (int i = 0; i < 300; ++i) {
        char name[16];
        // Three digits with leading zeros give each file a different name of the same length,
        // which ends with its zero well inside the 16 bytes.
        std::snprintf(name, sizeof name, "F%03d.KVN", i);
        WriteLinuxFile(folder + "/" + name, "x");
    }
    EXPECT_EQ(Pick(KeysToPick("F299.KVN")), top + "\\F299.KVN");
}

TEST_F(PickFileTest, ListsFoldersAndMatchingFiles) {
    HeadlessKeys("");
    // The picker is left waiting, so its listing is still on the screen.
    EXPECT_EQ(HeadlessRun([] { PickFile(); }), -1);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("[" + top + "\\*.KVN]"), std::string::npos) << screen;
    // Names are padded to 14 columns before the folder mark: ".." takes 12 blanks and "SUB1" takes
    // 10.
    EXPECT_NE(screen.find(".." + std::string(12, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SUB1" + std::string(10, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SUB2" + std::string(10, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("A.KVN"), std::string::npos) << screen;
    EXPECT_NE(screen.find(DosNameOf(folder, "long design name.kvn")), std::string::npos);
    // Does not match the *.KVN mask and must not be shown.
    EXPECT_EQ(screen.find("B.TXT"), std::string::npos) << screen;
}

TEST_F(PickFileTest, ChoosesFileWithItsFolder) {
    EXPECT_EQ(Pick(KeysToPick("A.KVN")), top + "\\A.KVN");
}

TEST_F(PickFileTest, EntersSubfolder) {
    // Both scripts are worked out before the picker runs. KeysToPick returns to the starting
    // folder after looking into SUB1, so the order of the two calls does not matter.
    const std::string chosen = Pick(KeysToPick("SUB1") + KeysToPick("DEEP.KVN", "SUB1"));
    EXPECT_EQ(chosen, top + "\\SUB1\\DEEP.KVN");
    EXPECT_EQ(ResolveDosName(chosen), folder + "/SUB1/DEEP.KVN");
    // The folder stays changed.
    EXPECT_EQ(DosPath(), top + "\\SUB1");
}

TEST_F(PickFileTest, SubfolderListsOnlyItsMatchingFiles) {
    // Enters the subfolder and stops there, since the script holds no second pick.
    HeadlessKeys(KeysToPick("SUB1"));
    EXPECT_EQ(HeadlessRun([] { PickFile(); }), -1);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("[" + top + "\\SUB1\\*.KVN]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("DEEP.KVN"), std::string::npos);
    EXPECT_EQ(screen.find("OTHER.DAT"), std::string::npos);
    EXPECT_EQ(screen.find("A.KVN"), std::string::npos);
}

TEST_F(PickFileTest, DotDotClimbs) {
    const std::string chosen =
        Pick(KeysToPick("SUB1") + KeysToPick("..", "SUB1") + KeysToPick("A.KVN"));
    EXPECT_EQ(chosen, top + "\\A.KVN");
    EXPECT_EQ(DosPath(), top);
}

TEST_F(PickFileTest, LongNameThroughAlias) {
    const std::string alias = DosNameOf(folder, "long design name.kvn");
    const std::string chosen = Pick(KeysToPick(alias));
    // The picker returns the DOS alias; only resolving it gives the long name on disk.
    EXPECT_EQ(chosen, top + "\\" + alias);
    EXPECT_EQ(ResolveDosName(chosen), folder + "/long design name.kvn");
}

TEST_F(PickFileTest, EscGivesEmptyTextAndKeepsFolder) {
    EXPECT_EQ(Pick(KeysToPick("SUB2") + "{ESC}"), "");
    // Esc cancels the choice of a file but not the change of folder made before it.
    EXPECT_EQ(DosPath(), top + "\\SUB2");
}

TEST_F(PickFileTest, RootPatternHasOneBackslash) {
    HeadlessKeys("");
    EXPECT_EQ(HeadlessRun([] {
                  ChangeDirectory("C:\\");
                  PickFile();
              }),
              -1);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("[C:\\*.KVN]"), std::string::npos) << screen;
    // The root path already ends in a backslash, so the mask must follow it without another one.
    EXPECT_EQ(screen.find("C:\\\\"), std::string::npos) << screen;
}

TEST_F(PickFileTest, MaskFromOptions) {
    // Must be set before the picker starts, since it decides what is listed.
    State.DirMask = "*.TXT";
    HeadlessKeys("");
    EXPECT_EQ(HeadlessRun([] { PickFile(); }), -1);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("B.TXT"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("A.KVN"), std::string::npos) << screen;
}

// A folder that cannot be entered: the error handler reports it and the
// picker lists the folder it is still in. Root passes every permission test,
// so the file system identity is dropped for the duration of the pick.
TEST_F(PickFileTest, FolderThatCannotBeEnteredListsCurrentFolderAgain) {
    mkdir((folder + "/LOCKED").c_str(), 0);
    chmod(folder.c_str(), 0755);
    // After the failed entry the same folder is listed from its first entry, so the second script
    // can be counted from the top.
    const std::string keys = KeysToPick("LOCKED") + KeysToPick("A.KVN");
    const bool wasRoot = geteuid() == 0;
    if (wasRoot) setfsuid(65534);
    const std::string chosen = Pick(keys);
    if (wasRoot) setfsuid(0);
    EXPECT_EQ(chosen, top + "\\A.KVN");
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_TRUE(State.ErrorFlag);
    // The current folder must be unchanged, or the listing and the path returned would not belong
    // together.
    EXPECT_EQ(DosPath(), top);
    // Gives the folder its rights back, so that the clean-up can read and remove it.
    chmod((folder + "/LOCKED").c_str(), 0755);
}


// Create on a design whose name is longer than the 40-character field: while
// the field waits, row 3 shows the prompt and the field, and no tail of the
// old name after it.
TEST_F(FileCommandsTest, CreateLeavesNoTailOfALongNameStanding) {
    struct Case {
        const char* LastSaved;
        size_t Clear;  // columns after the field that must be blank
    };
    // The field takes 40 columns from offset 7, so offset 47 is the first after it. Without a date
    // the remaining 80 - 47 = 33 columns must be blank. With one, the label starts at offset 51,
    // which leaves 4.
    const Case cases[] = {{"NONE", 33}, {"12-19-2026", 4}};
    const std::string name = "C:\\DESIGNS\\BEAMS\\TWO METRE\\LONG BOOM\\EXPERIMENT\\REF144.KVN";
    // The name has 58 characters. Drawn from offset 7 it would reach offset 64, past the end of
    // the field at 46, so a tail left standing would be seen.
    ASSERT_GT(name.size(), 48u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LastSaved);
        ResetState();
        PutReferenceDesign();
        State.FileName = name;
        State.Design.LastSaved = c.LastSaved;
        // No keys are queued, so the row is examined while the field waits.
        EXPECT_EQ(HeadlessRun([] { SaveDesignAs(); }), -1);
        const std::string row = HeadlessRow(3);
        EXPECT_EQ(row.substr(1, 6), "FILE: ");
        EXPECT_EQ(row.substr(47, c.Clear), std::string(c.Clear, ' ')) << row;
        // The date label must still stand in its place: clearing the tail of the name may not wipe
        // it out.
        if (std::string(c.LastSaved) != "NONE") {
            EXPECT_EQ(row.substr(51, 22), "LAST SAVED: 12-19-2026");
        }
    }
}

}  // namespace
