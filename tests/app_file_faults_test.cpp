// Saving under faults of the file system: a write, fsync, close or rename
// that fails (through the platform's fault seam) never leaves a half-written
// file in the place of the old one, whatever way the program goes on or ends.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/file_commands.h"
#include "app/options.h"
#include "core/design_file.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/lifecycle.h"
#include "platform/testing.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

void WriteLinuxFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadLinuxFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> FolderNames(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void MakeDesign() {
    PutSmallTitledDesign("UNDER FAULTS");
}

class FileFaultsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        HeadlessSetClock("12-20-2026", "21:30:00");
        folder_ = HeadlessFolder();
        const char* tmp = std::getenv("TMPDIR");
        hadTmp_ = tmp != nullptr;
        if (hadTmp_) savedTmp_ = tmp;
        // The rescue's fallback folder, so that the system's is never written.
        mkdir((folder_ + "/tmp").c_str(), 0755);
        setenv("TMPDIR", (folder_ + "/tmp").c_str(), 1);
    }
    void TearDown() override {
        if (hadTmp_) {
            setenv("TMPDIR", savedTmp_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        HeadlessStop();
    }

    std::string folder_;
    std::string savedTmp_;
    bool hadTmp_ = false;
};

// One fault: the step and which call of it fails, and with what errno.
struct Fault {
    const char* Name;
    FileStep Step;
    int Nth;
    int Errno;
    bool Ends;  // an error the handler does not recover from: the program ends
};

// An I/O error, a rename across file systems and too many open files are
// faults a user can often mend (a stick pulled out and put back): like a full
// disk they are reported and the program goes on.
const Fault Faults[] = {
    {"write EIO", FileStep::Write, 1, EIO, false},
    {"write ENOSPC", FileStep::Write, 1, ENOSPC, false},
    {"fsync EIO", FileStep::Fsync, 1, EIO, false},
    {"fsync ENOSPC", FileStep::Fsync, 1, ENOSPC, false},
    {"close EIO", FileStep::Close, 1, EIO, false},
    {"rename EIO", FileStep::Rename, 1, EIO, false},
    {"rename EACCES", FileStep::Rename, 1, EACCES, false},
    {"rename EXDEV", FileStep::Rename, 1, EXDEV, false},
    {"close EMFILE", FileStep::Close, 1, EMFILE, false},
    {"open EMFILE", FileStep::Open, 1, EMFILE, false},
    {"write ENOTRECOVERABLE", FileStep::Write, 1, ENOTRECOVERABLE, true},
};

// The old file stays byte for byte and no temporary file is left; when the
// error ended the program, a key closed its window and the rescue file is the
// only other file.
void ExpectOldFileKept(const std::string& folder, const std::string& name, const std::string& old,
                       const Fault& fault, int status) {
    EXPECT_EQ(ReadLinuxFile(folder + "/" + name), old);
    std::vector<std::string> expected = {name, "tmp"};
    if (fault.Ends) {
        EXPECT_EQ(status, 2);
        expected.push_back(RescueFileName);
    } else {
        EXPECT_EQ(status, 0);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FolderNames(folder), expected);
    EXPECT_FALSE(FileIsOpen(1));
}

TEST_F(FileFaultsTest, SaveThatFailsKeepsTheOldDesignFile) {
    const std::string old = "QZ5ORB KORVANE FILE\r\nthe design that was there\r\n";
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        ResetFiles();
        unlink((folder_ + "/" + RescueFileName).c_str());
        WriteLinuxFile(folder_ + "/REF144.KVN", old);
        ResetState();
        MakeDesign();
        State.FileName = "REF144.KVN";
        FileInjectFault(fault.Step, fault.Nth, fault.Errno);
        HeadlessKeys(fault.Ends ? "x" : "");
        const int status = HeadlessRun([] { SaveDesign(); });
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        ExpectOldFileKept(folder_, "REF144.KVN", old, fault, status);
    }
}

// The fault of the field report: the disk takes 50 bytes of the new file and
// then fails with EIO. The old file stays, the cause is said, the design in
// memory is kept and the program goes on.
TEST_F(FileFaultsTest, SaveBrokenOffAfterFiftyBytesKeepsTheOldFile) {
    const std::string old = "QZ5ORB KORVANE FILE\r\n" + std::string(250, 'x') + "\r\n";
    WriteLinuxFile(folder_ + "/REF144.KVN", old);
    MakeDesign();
    State.FileName = "REF144.KVN";
    const std::string before = WriteDesignFile({State.Design, State.Results});
    FileSimulateWriteFailure(EIO, 50);
    const int status = HeadlessRun([] { SaveDesign(); });
    FileSimulateWriteFailure(0, 0);
    ExpectOldFileKept(folder_, "REF144.KVN", old, Faults[0], status);
    EXPECT_EQ(WriteDesignFile({State.Design, State.Results}), before);
    EXPECT_NE(HeadlessRow(25).find("NOT SAVED"), std::string::npos) << HeadlessRow(25);
}

TEST_F(FileFaultsTest, CreateThatFailsLeavesNoFile) {
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        ResetFiles();
        unlink((folder_ + "/" + RescueFileName).c_str());
        ResetState();
        MakeDesign();
        FileInjectFault(fault.Step, fault.Nth, fault.Errno);
        // A file that cannot be created asks for the name again: Esc.
        HeadlessKeys(std::string("NEW.KVN{ENTER}") + (fault.Ends ? "x" : "") +
                     (fault.Step == FileStep::Open ? "{ESC}" : ""));
        const int status = HeadlessRun([] { SaveDesignAs(); });
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        std::vector<std::string> expected = {"tmp"};
        if (fault.Ends) expected.push_back(RescueFileName);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderNames(folder_), expected);
        EXPECT_EQ(status, fault.Ends ? 2 : 0);
    }
}

TEST_F(FileFaultsTest, OptionsFileThatFailsToBeWrittenStaysAsItWas) {
    SetDefaultOptions();
    State.MainFore = 11;
    const std::string old = WriteOptionsFile();
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        ResetFiles();
        unlink((folder_ + "/" + RescueFileName).c_str());
        WriteLinuxFile(folder_ + "/" + OptionsFileName, old);
        ResetState();
        MakeDesign();
        ASSERT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
        ASSERT_EQ(State.MainFore, 11);
        // The third line of the file fails; the options change to 12 first.
        FileInjectFault(fault.Step, fault.Step == FileStep::Write ? 3 : fault.Nth, fault.Errno);
        // A key closes the error window, or the "not saved" message.
        HeadlessKeys("12{END}x");
        const int status = HeadlessRun([] { OptionsDialog(); });
        EXPECT_EQ(HeadlessKeysLeft(), 0);
        ExpectOldFileKept(folder_, OptionsFileName, old, fault, status);
    }
}

TEST_F(FileFaultsTest, RescueFileThatFailsKeepsTheOldOneAndFallsBack) {
    MakeDesign();
    const std::string old = "an older rescue\r\n";
    const std::string tmp = folder_ + "/tmp";
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        ResetFiles();
        unlink((tmp + "/" + RescueFileName).c_str());
        WriteLinuxFile(folder_ + "/" + RescueFileName, old);
        // The home folder's attempt fails; the fallback's succeeds.
        FileInjectFault(fault.Step, fault.Nth, fault.Errno);
        EXPECT_EQ(WriteRescueFile(), tmp + "/" + RescueFileName);
        EXPECT_EQ(ReadLinuxFile(folder_ + "/" + RescueFileName), old);
        EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{RescueFileName, "tmp"}));
        EXPECT_EQ(ReadLinuxFile(tmp + "/" + RescueFileName),
                  WriteDesignFile({State.Design, State.Results}));
        EXPECT_EQ(FolderNames(tmp), std::vector<std::string>{RescueFileName});
    }
}

// The rescue prepared for the endings that cannot run program code: the same
// bytes and the same folders as the rescue written at a safe point, following
// the design as it changes; nothing without a design. Each ending writes it
// once; a rescue file already there is never replaced.
TEST_F(FileFaultsTest, PreparedRescueFollowsTheDesign) {
    PrepareRescueFile();
    EXPECT_EQ(WritePreparedRescue(), nullptr);
    MakeDesign();
    PrepareRescueFile();
    const std::string path = folder_ + "/" + RescueFileName;
    const char* first = WritePreparedRescue();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first), path);
    EXPECT_EQ(ReadLinuxFile(path), WriteDesignFile({State.Design, State.Results}));
    State.Design.Title = "CHANGED";
    State.Design.ElementLength[2] = 0.5f;
    PrepareRescueFile();
    const std::string second = folder_ + "/RESCUE2.KVN";
    EXPECT_EQ(std::string(WritePreparedRescue()), second);
    EXPECT_EQ(ReadLinuxFile(second), WriteDesignFile({State.Design, State.Results}));
    EXPECT_NE(ReadLinuxFile(path), ReadLinuxFile(second));
    unlink(second.c_str());
    // A home that cannot take it: the temporary folder.
    State.HomeDir = folder_ + "/missing/";
    PrepareRescueFile();
    EXPECT_EQ(std::string(WritePreparedRescue()), folder_ + "/tmp/" + RescueFileName);
    EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{RescueFileName, "tmp"}));
    ResetState();
    PrepareRescueFile();
    EXPECT_EQ(WritePreparedRescue(), nullptr);
}

// The signal-safe writer of the prepared rescue: whole or not at all, and
// never in the place of a file that is there.
TEST_F(FileFaultsTest, SignalSafeWriterPublishesWholeOrNotAtAll) {
    const std::string first = folder_ + "/R.SAV";
    const std::string temporary = folder_ + "/.r-temporary";
    const std::string folder = folder_ + "/";
    const std::string bytes = "new rescue\r\n";
    char published[4096];
    for (const Fault& fault : Faults) {
        SCOPED_TRACE(fault.Name);
        ResetFiles();
        WriteLinuxFile(first, "old\r\n");
        FileInjectFault(fault.Step, fault.Nth, fault.Errno);
        EXPECT_EQ(PublishNewFileNow(first.c_str(), temporary.c_str(), folder.c_str(), bytes.data(),
                                    bytes.size(), published, sizeof published),
                  fault.Errno);
        EXPECT_EQ(std::string(published), "");
        EXPECT_EQ(ReadLinuxFile(first), "old\r\n");
        EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"R.SAV", "tmp"}));
    }
    EXPECT_EQ(PublishNewFileNow(first.c_str(), temporary.c_str(), folder.c_str(), bytes.data(),
                                bytes.size(), published, sizeof published),
              0);
    EXPECT_EQ(std::string(published), folder_ + "/R2.SAV");
    EXPECT_EQ(ReadLinuxFile(first), "old\r\n");
    EXPECT_EQ(ReadLinuxFile(folder_ + "/R2.SAV"), bytes);
    EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"R.SAV", "R2.SAV", "tmp"}));
}

// The names of a numbered series, and a name too long for its room.
TEST(NumberedFileName, NumberGoesBeforeTheExtensionOfTheLastPart) {
    struct Case {
        const char* First;
        int Number;
        const char* Name;
    };
    const Case cases[] = {
        {"/a/RESCUE.KVN", 1, "/a/RESCUE.KVN"},  {"/a/RESCUE.KVN", 2, "/a/RESCUE2.KVN"},
        {"/a/RESCUE.KVN", 99, "/a/RESCUE99.KVN"}, {"/a.b/RESCUE", 3, "/a.b/RESCUE3"},
        {"/x/.hidden", 2, "/x/.hidden2"},       {"R.SAV", 10, "R10.SAV"},
    };
    for (const Case& c : cases) {
        char name[64];
        ASSERT_TRUE(NumberedFileName(c.First, c.Number, name, sizeof name)) << c.First;
        EXPECT_EQ(std::string(name), c.Name);
    }
    char small[14];
    EXPECT_TRUE(NumberedFileName("/a/RESCUE.KVN", 1, small, sizeof small));
    EXPECT_FALSE(NumberedFileName("/a/RESCUE.KVN", 2, small, sizeof small));
}

// Open refuses a file whose values no command could produce (the main
// display would show "3.40282 MHz8" over rows 5 to 7) and keeps the design.
TEST_F(FileFaultsTest, OpenRefusesValuesOutsideWhatTheProgramProduces) {
    DesignFileRecord d;
    d.Design.ElementCount = 2;
    d.Design.ElementLength[1] = d.Design.ElementLength[2] = 1;
    d.Design.ElementSpacing[2] = 0.4f;
    d.Design.ElementDiameter[1] = d.Design.ElementDiameter[2] = 0.006f;
    d.Design.Frequency = 3.4028235e38f;
    WriteLinuxFile(folder_ + "/HUGE.KVN", WriteDesignFile(d));
    MakeDesign();
    State.FileName = "C:\\KEPT.KVN";
    const DesignFileRecord before{State.Design, State.Results};
    // The picker lists "..", TMP and then the file; after the refusal it
    // comes back, and Esc leaves it.
    HeadlessKeys("{DOWN}{DOWN}{ENTER}{ESC}");
    EXPECT_EQ(HeadlessRun([] { OpenDesign(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(WriteDesignFile({State.Design, State.Results}), WriteDesignFile(before));
    EXPECT_EQ(State.FileName, "C:\\KEPT.KVN");
}


// A rescue never takes the place of a file: a name taken after the rescue
// was prepared (another session's rescue, a design saved under it) is kept,
// and the rescue takes the next free name.
TEST_F(FileFaultsTest, PreparedRescueNeverReplacesANameTakenSincePreparation) {
    MakeDesign();
    PrepareRescueFile();
    const std::string other = "another session's rescue\r\n";
    WriteLinuxFile(folder_ + "/" + RescueFileName, other);
    WriteLinuxFile(folder_ + "/RESCUE2.KVN", other);
    const char* written = WritePreparedRescue();
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(std::string(written), folder_ + "/RESCUE3.KVN");
    EXPECT_EQ(ReadLinuxFile(folder_ + "/" + RescueFileName), other);
    EXPECT_EQ(ReadLinuxFile(folder_ + "/RESCUE2.KVN"), other);
    EXPECT_EQ(ReadLinuxFile(folder_ + "/RESCUE3.KVN"), WriteDesignFile({State.Design, State.Results}));
    EXPECT_EQ(FolderNames(folder_),
              (std::vector<std::string>{RescueFileName, "RESCUE2.KVN", "RESCUE3.KVN", "tmp"}));
}

// The start folder is kept by its Linux path: when a sibling folder with the
// same first six letters appears, the start folder's DOS alias changes, and
// the rescue still goes there, not to the temporary folder.
TEST_F(FileFaultsTest, RescueGoesToTheStartFolderWhenItsShortNameChanges) {
    const std::string start = folder_ + "/longfoldername";
    ASSERT_EQ(mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(chdir(start.c_str()), 0);
    ASSERT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    ASSERT_EQ(mkdir((folder_ + "/longfolderother").c_str(), 0755), 0);
    MakeDesign();
    EXPECT_EQ(WriteRescueFile(), start + "/" + RescueFileName);
    PrepareRescueFile();
    const char* prepared = WritePreparedRescue();
    ASSERT_NE(prepared, nullptr);
    EXPECT_EQ(std::string(prepared), start + "/RESCUE2.KVN");
    EXPECT_EQ(FolderNames(folder_ + "/tmp"), std::vector<std::string>{});
}


// Takes each name the publication is about to try, once, for another session.
std::vector<std::string> takenByOthers;
void TakeTheName(const char* name) {
    if (takenByOthers.size() >= 2) return;
    std::ofstream(name, std::ios::binary) << "another session's rescue\r\n";
    takenByOthers.push_back(name);
}

// Two sessions at once: the names this one finds free are taken by the other
// between its choice and its publication, and it goes on to the next name.
TEST_F(FileFaultsTest, RescueTakesTheNextNameWhenAnotherSessionTakesItFirst) {
    MakeDesign();
    takenByOthers.clear();
    FileSetPublishHook(TakeTheName);
    const std::string written = WriteRescueFile();
    FileSetPublishHook(nullptr);
    EXPECT_EQ(written, folder_ + "/RESCUE3.KVN");
    ASSERT_EQ(takenByOthers.size(), 2u);
    for (const std::string& other : takenByOthers)
        EXPECT_EQ(ReadLinuxFile(other), "another session's rescue\r\n");
    EXPECT_EQ(ReadLinuxFile(written), WriteDesignFile({State.Design, State.Results}));
    EXPECT_EQ(FolderNames(folder_),
              (std::vector<std::string>{RescueFileName, "RESCUE2.KVN", "RESCUE3.KVN", "tmp"}));
}

// The rescue is prepared before every key wait; that must not list folders,
// so that a key costs the same whatever the folders on the way hold.
TEST_F(FileFaultsTest, PreparingTheRescueListsNoFolder) {
    const std::string start = folder_ + "/longfoldername";
    ASSERT_EQ(mkdir(start.c_str(), 0755), 0);
    for (int i = 0; i < 50; ++i) WriteLinuxFile(folder_ + "/sibling" + std::to_string(i) + ".kvn", "");
    ASSERT_EQ(chdir(start.c_str()), 0);
    ASSERT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    MakeDesign();
    const long before = DosFolderReads();
    for (int key = 0; key < 3; ++key) {
        State.Design.ElementLength[2] += 0.01f;
        PrepareRescueFile();
    }
    EXPECT_EQ(DosFolderReads(), before);
    ASSERT_NE(WritePreparedRescue(), nullptr);
}

}  // namespace
