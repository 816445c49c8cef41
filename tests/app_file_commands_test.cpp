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
#include "platform/headless.h"
#include "ui/dirprog.h"

namespace {

const char* const Today = "12-20-2026";

void WriteLinuxFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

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
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    return names;
}

// The current directory as the picker builds it: "C:\" and the folders.
std::string DosPath() {
    std::string drive = CurrentDrive();
    return drive + ":\\" + CurrentDirectory(drive);
}

// The keys that pick name from the picker's listing of the current folder
// (or, with a subfolder, of that folder).
std::string KeysToPick(const std::string& name, const std::string& subfolder = "") {
    std::string back = DosPath();
    if (!subfolder.empty()) ChangeDirectory(back + "\\" + subfolder);
    std::vector<std::string> list;
    int attribute = 16, count = 0;
    ListDirectory(DosPath() + "\\" + State.DirMask, list, attribute, count);
    if (!subfolder.empty()) ChangeDirectory(back);
    for (int i = 1; i <= count; ++i) {
        if (list[i].substr(0, list[i].find('\0')) == name) {
            std::string keys;
            for (int k = 1; k < i; ++k) keys += "{DOWN}";
            return keys + "{ENTER}";
        }
    }
    ADD_FAILURE() << name << " is not listed";
    return "{ESC}";
}

// The reference design with its texts and results.
DesignRecord ReferenceRecord() {
    DesignRecord r;
    r.Title = "2M BEAM, \"TEST\"";
    r.LastSaved = "01-02-2026";
    r.Source = "G4ABC";
    r.Comments = "";
    r.Gain = 7.54f;
    r.FrontToBack = 11.2f;
    r.ZinReal = 34.4f;
    r.ZinImag = -16.31f;
    r.ElementCount = 3;
    const float lengths[] = {1.04f, 0.98f, 0.92f};
    const float spacings[] = {0, 0.4f, 0.7f};
    for (int i = 1; i <= 3; ++i) {
        r.ElementLength[i] = lengths[i - 1];
        r.ElementSpacing[i] = spacings[i - 1];
        r.ElementDiameter[i] = 0.006f;
    }
    r.Frequency = 144;
    return r;
}

// Another design in memory: 5 elements at 50 MHz.
void MakeOtherDesign() {
    State.Frequency = 50;
    State.ElementCount = 5;
    for (int i = 1; i <= 5; ++i) {
        State.ElementLength[i] = 3 - 0.05f * i;
        State.ElementSpacing[i] = 0.8f * (i - 1);
        State.ElementDiameter[i] = 0.01f + 0.001f * i;
    }
    State.Title = "SIX METRE";
    State.FileName = "C:\\OLD.KVN";
    State.Gain = 9.1f;
}

void ExpectSameDesign(const DesignState& before) {
    EXPECT_EQ(State.Frequency, before.Frequency);
    EXPECT_EQ(State.ElementCount, before.ElementCount);
    for (int i = 1; i <= MaxElements; ++i) {
        EXPECT_EQ(State.ElementLength[i], before.ElementLength[i]) << i;
        EXPECT_EQ(State.ElementSpacing[i], before.ElementSpacing[i]) << i;
        EXPECT_EQ(State.ElementDiameter[i], before.ElementDiameter[i]) << i;
    }
    EXPECT_EQ(State.Title, before.Title);
    EXPECT_EQ(State.FileName, before.FileName);
    EXPECT_EQ(State.Gain, before.Gain);
}

class FileCommandsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The picker names folders by their full DOS path. The temporary
        // folder's own alias changes whenever other tests add or remove
        // folders beside it, so this test's folder is made inside a folder of
        // its own whose name is a DOS name (and so never an alias).
        char base[32];
        std::snprintf(base, sizeof base, "/tmp/KF%06X", static_cast<unsigned>(getpid()) & 0xFFFFFF);
        base_ = base;
        mkdir(base_.c_str(), 0755);
        const char* tmp = std::getenv("TMPDIR");
        hadTmp_ = tmp != nullptr;
        if (hadTmp_) savedTmp_ = tmp;
        setenv("TMPDIR", base_.c_str(), 1);
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        HeadlessSetClock(Today, "21:30:00");
        folder = HeadlessFolder();
    }
    void TearDown() override {
        FileSimulateWriteFailure(0, 0);
        HeadlessStop();
        if (hadTmp_) {
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        rmdir(base_.c_str());
    }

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
    State.MatchType = "GAMMA";
    const std::string dosFolder = DosPath();
    EXPECT_EQ(Run(KeysToPick("GOOD.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.FileName, dosFolder + "\\GOOD.KVN");
    EXPECT_EQ(State.Title, "2M BEAM, \"TEST\"");
    EXPECT_EQ(State.LastSaved, "01-02-2026");
    EXPECT_EQ(State.Source, "G4ABC");
    EXPECT_EQ(State.Comments, "");
    EXPECT_FLOAT_EQ(State.Gain, 7.54f);
    EXPECT_FLOAT_EQ(State.FrontToBack, 11.2f);
    EXPECT_FLOAT_EQ(State.ZinReal, 34.4f);
    EXPECT_FLOAT_EQ(State.ZinImag, -16.31f);
    EXPECT_FLOAT_EQ(State.Frequency, 144);
    ASSERT_EQ(State.ElementCount, 3);
    EXPECT_FLOAT_EQ(State.ElementLength[2], 0.98f);
    EXPECT_FLOAT_EQ(State.ElementSpacing[3], 0.7f);
    // The slots of the old design above the new count are empty.
    EXPECT_EQ(State.ElementLength[4], 0);
    EXPECT_EQ(State.ElementDiameter[5], 0);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_FLOAT_EQ(State.ScaleDiameter, 0.006f);
    EXPECT_EQ(HeadlessRow(3).substr(1, 6 + State.FileName.size()), "FILE: " + State.FileName);
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(FileCommandsTest, OpenAcceptsAnyFirstLineStartingWithId) {
    std::string bytes = WriteDesignFile(ReferenceRecord());
    bytes.replace(0, bytes.find('\r'), "QZ5ORBanything");
    WriteLinuxFile(folder + "/SHORT.KVN", bytes);
    EXPECT_EQ(Run(KeysToPick("SHORT.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.ElementCount, 3);
}

TEST_F(FileCommandsTest, OpenCancelledKeepsDesign) {
    MakeOtherDesign();
    State.MatchType = "TEE";
    State.ScaleDiameter = 0.001f;
    DesignState before = State;
    EXPECT_EQ(Run("{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_FLOAT_EQ(State.ScaleDiameter, State.ElementDiameter[2]);
}

TEST_F(FileCommandsTest, OpenRefusesOtherFiles) {
    WriteLinuxFile(folder + "/NOTES.KVN", "Shopping list\r\nmilk\r\n");
    MakeOtherDesign();
    DesignState before = State;
    EXPECT_EQ(Run(KeysToPick("NOTES.KVN") + "{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_FALSE(FileIsOpen(1));
}

// Files that start right but cannot be read whole.
struct BrokenFile {
    const char* Name;
    std::function<std::string(const std::string&)> Break;
};

// Test names instead of bytes in failure reports.
void PrintTo(const BrokenFile& c, std::ostream* os) {
    *os << c.Name;
}

std::string CutAfterLines(const std::string& bytes, int lines) {
    size_t pos = 0;
    for (int i = 0; i < lines; ++i) pos = bytes.find("\r\n", pos) + 2;
    return bytes.substr(0, pos);
}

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

TEST_P(OpenBrokenTest, LeavesDesignInMemory) {
    WriteLinuxFile(folder + "/BROKEN.KVN", GetParam().Break(WriteDesignFile(ReferenceRecord())));
    MakeOtherDesign();
    DesignState before = State;
    EXPECT_EQ(Run(KeysToPick("BROKEN.KVN") + "{ESC}", [] { OpenDesign(); }), 0);
    ExpectSameDesign(before);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_FALSE(FileIsOpen(1));
}

INSTANTIATE_TEST_SUITE_P(Files, OpenBrokenTest, ::testing::ValuesIn(BrokenFiles),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(FileCommandsTest, OpenAfterRefusalTakesNextPick) {
    const std::string good = WriteDesignFile(ReferenceRecord());
    WriteLinuxFile(folder + "/BROKEN.KVN", CutAfterLines(good, 12));
    WriteLinuxFile(folder + "/GOOD.KVN", good);
    MakeOtherDesign();
    EXPECT_EQ(Run(KeysToPick("BROKEN.KVN") + KeysToPick("GOOD.KVN"), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.ElementCount, 3);
    EXPECT_EQ(State.FileName, DosPath() + "\\GOOD.KVN");
}

// A file that cannot be opened: the error handler reports it (two beeps)
// and the picker comes back. Root reads every file, so the file system
// identity is dropped for the duration of the command.
TEST_F(FileCommandsTest, OpenFailingFileShowsPickerAgain) {
    WriteLinuxFile(folder + "/SECRET.KVN", WriteDesignFile(ReferenceRecord()));
    chmod((folder + "/SECRET.KVN").c_str(), 0);
    chmod(folder.c_str(), 0755);
    MakeOtherDesign();
    DesignState before = State;
    const std::string keys = KeysToPick("SECRET.KVN") + "{ESC}";
    const bool wasRoot = geteuid() == 0;
    if (wasRoot) setfsuid(65534);
    const int status = Run(keys, [] { OpenDesign(); });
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
    EXPECT_NE(alias, "my yagi design.kvn");
    EXPECT_EQ(Run(KeysToPick(alias), [] { OpenDesign(); }), 0);
    EXPECT_EQ(State.ElementCount, 3);
    EXPECT_EQ(ResolveDosName(State.FileName), folder + "/my yagi design.kvn");
}

TEST_F(FileCommandsTest, OpenedFileSavesBackToItself) {
    WriteLinuxFile(folder + "/my yagi design.kvn", WriteDesignFile(ReferenceRecord()));
    const std::string alias = DosNameOf(folder, "my yagi design.kvn");
    EXPECT_EQ(Run(KeysToPick(alias),
                  [] {
                      OpenDesign();
                      State.Title = "CHANGED";
                      SaveDesign();
                  }),
              0);
    EXPECT_EQ(FolderNames(folder).size(), 1u);
    DesignRecord back;
    std::string reason;
    ASSERT_TRUE(ReadDesignFile(ReadLinuxFile(folder + "/my yagi design.kvn"), back, reason));
    EXPECT_EQ(back.Title, "CHANGED");
}

// ---- Save ----

// The reference design after the editor: results cleared.
void MakeReferenceInMemory() {
    DesignToState(ReferenceRecord());
    State.Gain = State.FrontToBack = State.ZinReal = State.ZinImag = 0;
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
    EXPECT_EQ(HeadlessKeysLeft(), 6);
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, SaveWritesFileBytes) {
    MakeReferenceInMemory();
    State.FileName = "OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(State.LastSaved, Today);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_FALSE(FileIsOpen(1));
}

TEST_F(FileCommandsTest, SaveWithoutNameWritesNone) {
    MakeReferenceInMemory();
    EXPECT_EQ(State.FileName, "NONE");
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/NONE"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, SaveIntoMissingFolderReportsNotSaved) {
    MakeReferenceInMemory();
    State.FileName = "NOSUCH\\OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    // Two beeps of the error handler's "Path not found", two of ours.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_EQ(State.LastSaved, "01-02-2026");
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, FailedSaveKeepsOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "the file that was there\r\n");
    MakeReferenceInMemory();
    State.FileName = "OUT.KVN";
    // The disk fills up after 40 bytes of the new file.
    FileSimulateWriteFailure(ENOSPC, 40);
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    FileSimulateWriteFailure(0, 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), "the file that was there\r\n");
    EXPECT_EQ(FolderNames(folder).size(), 1u) << "no temporary file is left";
    EXPECT_EQ(State.LastSaved, "01-02-2026");
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_FALSE(FileIsOpen(1));
}

TEST_F(FileCommandsTest, SaveReplacesOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "the file that was there\r\n");
    MakeReferenceInMemory();
    State.FileName = "OUT.KVN";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(FolderNames(folder).size(), 1u);
}

TEST_F(FileCommandsTest, SaveOverFolderReportsNotSaved) {
    mkdir((folder + "/SUB").c_str(), 0755);
    MakeReferenceInMemory();
    State.FileName = "SUB";
    EXPECT_EQ(Run("", [] { SaveDesign(); }), 0);
    // Two beeps of the error handler's "Invalid file name", two of ours.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    EXPECT_EQ(State.LastSaved, "01-02-2026");
    EXPECT_EQ(FolderNames(folder + "/SUB").size(), 0u);
}

// ---- Create ----

TEST_F(FileCommandsTest, CreateOverFolderAsksAgain) {
    mkdir((folder + "/SUB").c_str(), 0755);
    MakeReferenceInMemory();
    EXPECT_EQ(Run("SUB{ENTER}", [] { SaveDesignAs(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(3).substr(1, 9), "FILE: SUB");
    EXPECT_EQ(Run("SUB{ENTER}SUB\\IN.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/SUB/IN.KVN"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, CreateAsksForName) {
    MakeReferenceInMemory();
    EXPECT_EQ(Run("", [] { SaveDesignAs(); }), -1);
    const std::string prompt = " ENTER THE FILE NAME [DRIVE AND DIRECTORY OPTIONAL] OR ESC TO QUIT";
    EXPECT_EQ(HeadlessRow(25).substr(4, prompt.size()), prompt);
    EXPECT_EQ(HeadlessRow(3).substr(1, 10), "FILE: NONE");
    EXPECT_EQ(CursorRow(), 3);
    EXPECT_EQ(CursorColumn(), 8);
}

TEST_F(FileCommandsTest, CreateWritesNamedFile) {
    MakeReferenceInMemory();
    EXPECT_EQ(Run("NEW.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "NEW.KVN");
    EXPECT_EQ(State.LastSaved, Today);
    EXPECT_EQ(ReadLinuxFile(folder + "/NEW.KVN"), ExpectedReferenceBytes());
    EXPECT_EQ(HeadlessRow(3).substr(1, 13), "FILE: NEW.KVN");
}

TEST_F(FileCommandsTest, CreateEscRestoresName) {
    MakeReferenceInMemory();
    State.FileName = "KEEP.KVN";
    EXPECT_EQ(Run("OTHER.KVN{ESC}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "KEEP.KVN");
    EXPECT_EQ(State.LastSaved, "01-02-2026");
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
    EXPECT_EQ(Run("NOSUCH\\X.KVN{ENTER}GOOD.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "GOOD.KVN");
    EXPECT_EQ(ReadLinuxFile(folder + "/GOOD.KVN"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, CreateEscAfterFailedOpenRestoresName) {
    MakeReferenceInMemory();
    State.FileName = "KEEP.KVN";
    EXPECT_EQ(Run("NOSUCH\\X.KVN{ENTER}{ESC}", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "KEEP.KVN");
    EXPECT_TRUE(FolderNames(folder).empty());
}

TEST_F(FileCommandsTest, CreateWithNameTooLongForFieldWritesError) {
    MakeReferenceInMemory();
    State.FileName = "C:\\" + std::string(45, 'X');
    EXPECT_EQ(Run("", [] { SaveDesignAs(); }), 0);
    EXPECT_EQ(State.FileName, "ERROR");
    EXPECT_EQ(ReadLinuxFile(folder + "/ERROR"), ExpectedReferenceBytes());
}

TEST_F(FileCommandsTest, CreateFailedWriteKeepsOldFile) {
    WriteLinuxFile(folder + "/OUT.KVN", "old\r\n");
    MakeReferenceInMemory();
    FileSimulateWriteFailure(ENOSPC, 10);
    EXPECT_EQ(Run("OUT.KVN{ENTER}", [] { SaveDesignAs(); }), 0);
    FileSimulateWriteFailure(0, 0);
    EXPECT_EQ(ReadLinuxFile(folder + "/OUT.KVN"), "old\r\n");
    EXPECT_EQ(FolderNames(folder).size(), 1u);
    EXPECT_EQ(State.LastSaved, "01-02-2026");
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
        top = DosPath();
    }

    // The screen rows 2 to 23 as one text.
    static std::string Screen() {
        std::string all;
        for (int row = 2; row <= 23; ++row) all += HeadlessRow(row) + "\n";
        return all;
    }

    std::string Pick(const std::string& keys) {
        std::string chosen = "unset";
        HeadlessKeys(keys);
        EXPECT_EQ(HeadlessRun([&] { chosen = PickFile(); }), 0);
        return chosen;
    }

    std::string top;
};

TEST_F(PickFileTest, ListsFoldersAndMatchingFiles) {
    HeadlessKeys("");
    EXPECT_EQ(HeadlessRun([] { PickFile(); }), -1);
    const std::string screen = Screen();
    EXPECT_NE(screen.find("[" + top + "\\*.KVN]"), std::string::npos) << screen;
    EXPECT_NE(screen.find(".." + std::string(12, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SUB1" + std::string(10, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("SUB2" + std::string(10, ' ') + "<DIR>"), std::string::npos) << screen;
    EXPECT_NE(screen.find("A.KVN"), std::string::npos) << screen;
    EXPECT_NE(screen.find(DosNameOf(folder, "long design name.kvn")), std::string::npos);
    EXPECT_EQ(screen.find("B.TXT"), std::string::npos) << screen;
}

TEST_F(PickFileTest, ChoosesFileWithItsFolder) {
    EXPECT_EQ(Pick(KeysToPick("A.KVN")), top + "\\A.KVN");
}

TEST_F(PickFileTest, EntersSubfolder) {
    const std::string chosen = Pick(KeysToPick("SUB1") + KeysToPick("DEEP.KVN", "SUB1"));
    EXPECT_EQ(chosen, top + "\\SUB1\\DEEP.KVN");
    EXPECT_EQ(ResolveDosName(chosen), folder + "/SUB1/DEEP.KVN");
    // The folder stays changed.
    EXPECT_EQ(DosPath(), top + "\\SUB1");
}

TEST_F(PickFileTest, SubfolderListsOnlyItsMatchingFiles) {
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
    EXPECT_EQ(chosen, top + "\\" + alias);
    EXPECT_EQ(ResolveDosName(chosen), folder + "/long design name.kvn");
}

TEST_F(PickFileTest, EscGivesEmptyTextAndKeepsFolder) {
    EXPECT_EQ(Pick(KeysToPick("SUB2") + "{ESC}"), "");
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
    EXPECT_EQ(screen.find("C:\\\\"), std::string::npos) << screen;
}

TEST_F(PickFileTest, MaskFromOptions) {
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
    const std::string keys = KeysToPick("LOCKED") + KeysToPick("A.KVN");
    const bool wasRoot = geteuid() == 0;
    if (wasRoot) setfsuid(65534);
    const std::string chosen = Pick(keys);
    if (wasRoot) setfsuid(0);
    EXPECT_EQ(chosen, top + "\\A.KVN");
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_TRUE(State.ErrorFlag);
    EXPECT_EQ(DosPath(), top);
    chmod((folder + "/LOCKED").c_str(), 0755);
}

}  // namespace
