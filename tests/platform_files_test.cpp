// Sequential files: items, lines, zones, error numbers, and saving that never
// loses the old file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "tests/error_recorder.h"
#include "tests/support/headless.h"

namespace {

// Binary mode stores "\r\n", Ctrl-Z and zero bytes as given. An existing file is truncated in
// place and so keeps its inode and mode; the stream closes on return, so the bytes can be read
// back at once.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void Touch(const std::string& path) {
    WriteBytes(path, "");
}

// Drops only "." and "..", so a leftover temporary file shows up whatever its name. readdir gives
// no fixed order; sorting lets tests compare against a literal list.
std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}

// Recorder is the error handler during each test and notes the raised numbers in Errors, which
// tests compare as an exact list, so an extra error fails as surely as a missing one. A test fills
// Actions to choose the handler's answer and sets OnError to change the surroundings before that
// answer takes effect.
class FilesTest : public ::testing::Test {
  protected:
    // Errors, Actions and OnError are globals that outlive a test; without the reset, an OnError
    // left by one test would act in the next.
    void SetUp() override {
        HeadlessStart();
        Errors.clear();
        Actions.clear();
        OnError = nullptr;
        InstallErrorHandler(Recorder);
    }
    // Runs even when an ASSERT ends a test early, so ResetFiles frees channels that the test left
    // open and abandons their output.
    void TearDown() override {
        ResetFiles();
        HeadlessStop();
    }
    // Gives the host path for direct checks. The functions under test take the bare name and
    // resolve it in the same folder, with either slash: "RO/D.KVN" here is "RO\\D.KVN" there.
    std::string Path(const std::string& name) { return HeadlessFolder() + "/" + name; }
};

// One read step of a table case: N number, T text, L line.
struct ReadCase {
    const char* Content;
    // All steps of a row read from one open channel, so each starts where the last one stopped. A
    // letter other than N or T reads a line.
    const char* Steps;
    std::vector<std::string> Expected;  // numbers as "%g", or "?" when ok is false
};

// Number items skip blank lines and end at a comma, a space or a line end; D works as an exponent
// like E, so 2D-1 is 0.2. Quotes keep a comma inside a text item. L takes commas and blank lines
// as they stand. Reading the last number of a line also consumes the line end, so "NL" on
// "12\r\nrest" gives "rest", not an empty line.
TEST_F(FilesTest, ItemReaderTable) {
    const std::vector<ReadCase> cases = {
        {"1,2\r\n3\r\n", "NNN", {"1", "2", "3"}},
        {"  .5  , -2.5E+2\n", "NN", {"0.5", "-250"}},
        {"1.5D2 2D-1\r\n", "NN", {"150", "0.2"}},
        {"\r\n\r\n  7\r\n", "N", {"7"}},
        {"abc\r\n", "N", {"?"}},
        {"\"a, b\" , next one  ,last\r\n", "TTT", {"a, b", "next one", "last"}},
        {"   leading\r\n", "T", {"leading"}},
        {"first, line\r\n\r\nthird\n", "LLL", {"first, line", "", "third"}},
        {"no line end", "L", {"no line end"}},
        {"12\r\nrest\r\n", "NL", {"12", "rest"}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.Content);
        WriteBytes(Path("IN.TXT"), c.Content);
        FileOpenInput(1, "IN.TXT");
        ASSERT_TRUE(FileIsOpen(1));
        std::vector<std::string> got;
        for (const char* s = c.Steps; *s; ++s) {
            if (*s == 'N') {
                // No row expects -99, so a read that claims success without setting v fails the
                // comparison.
                double v = -99;
                bool ok = false;
                // The return value says whether an item was there to read, ok whether it was a
                // number: "abc" returns true with ok false.
                ASSERT_TRUE(FileReadNumber(1, v, ok));
                char buffer[64];
                // %g rounds to six digits, so 2D-1 compares as "0.2" without regard to its inexact
                // binary value.
                std::snprintf(buffer, sizeof buffer, "%g", v);
                got.push_back(ok ? buffer : "?");
            } else if (*s == 'T') {
                std::string t;
                ASSERT_TRUE(FileReadText(1, t));
                got.push_back(t);
            } else {
                std::string t;
                ASSERT_TRUE(FileReadLine(1, t));
                got.push_back(t);
            }
        }
        EXPECT_EQ(got, c.Expected);
        FileClose(1);
        // Holds for the "abc" row too: an item that is not a number raises no error.
        EXPECT_TRUE(Errors.empty());
    }
}

TEST_F(FilesTest, ReadingPastTheEndRaises62AndLeavesTheTargetUnchanged) {
    WriteBytes(Path("IN.TXT"), "5\r\n");
    FileOpenInput(2, "IN.TXT");
    double v = 0;
    bool ok = false;
    ASSERT_TRUE(FileReadNumber(2, v, ok));
    // The line end after the 5 is consumed with the number; otherwise the file would not be at its
    // end yet.
    EXPECT_TRUE(FileAtEnd(2));
    // A value other than the 5 just read, so that a failed read which stored the old number again
    // would be noticed.
    v = 42;
    EXPECT_FALSE(FileReadNumber(2, v, ok));
    EXPECT_EQ(v, 42);
    std::string text = "kept";
    EXPECT_FALSE(FileReadText(2, text));
    EXPECT_EQ(text, "kept");
    EXPECT_FALSE(FileReadLine(2, text));
    EXPECT_EQ(Errors, (std::vector<int>{62, 62, 62}));
    EXPECT_EQ(FileReadRest(2), "");
    FileClose(2);
}

TEST_F(FilesTest, EmptyFileIsAtEndAtOnceAndCtrlZEndsAFile) {
    WriteBytes(Path("EMPTY.TXT"), "");
    FileOpenInput(1, "EMPTY.TXT");
    EXPECT_TRUE(FileAtEnd(1));
    FileClose(1);
    // The hex escape stops at G, which is not a hex digit. A text starting with A to F here would
    // become part of the escape.
    WriteBytes(Path("Z.TXT"), "A\r\n\x1aGARBAGE");
    FileOpenInput(1, "Z.TXT");
    // Neither the Ctrl-Z itself nor what follows it is returned.
    EXPECT_EQ(FileReadRest(1), "A\r\n");
    EXPECT_TRUE(FileAtEnd(1));
    FileClose(1);
}

TEST_F(FilesTest, WritesLinesNumbersAndZones) {
    FileOpenOutput(1, "OUT.KVN");
    ASSERT_TRUE(FileIsOpen(1));
    FileWriteLine(1, "TITLE, with \"quotes\"");
    // The last argument true pads to the next zone, false ends the line. FileWriteText leaves the
    // line open, FileWriteLine ends it.
    FileWriteNumber(1, 1.02f, true);
    FileWriteNumber(1, 0.0f, true);
    FileWriteNumber(1, 0.012f, false);
    // A number that ends exactly on a zone boundary gets a whole zone more.
    FileWriteText(1, "ABCDEFGHIJK");
    // Eleven letters and " 1 " fill exactly 14 columns, so 14 more blanks follow and -3.5 starts
    // in column 29.
    FileWriteNumber(1, 1.0f, true);
    FileWriteNumber(1, -3.5f, false);
    FileWriteInteger(1, 6);
    FileWriteLine(1, "");
    FileClose(1);
    EXPECT_TRUE(Errors.empty());
    // Zones are 14 columns wide: " 1.02" and 9 blanks, " 0" and 12 blanks. A number has a blank or
    // a minus sign in front and a blank behind, and loses the zero before its decimal point.
    EXPECT_EQ(ReadBytes(Path("OUT.KVN")), std::string("TITLE, with \"quotes\"\r\n") + " 1.02" +
                                              std::string(9, ' ') + " 0" + std::string(12, ' ') +
                                              " .012 \r\n" +
                                              "ABCDEFGHIJK 1               -3.5 \r\n"
                                              " 6 \r\n"
                                              "\r\n");
}

TEST_F(FilesTest, WrittenFileReadsBackItemByItem) {
    FileOpenOutput(1, "RT.KVN");
    FileWriteNumber(1, 144.1f, true);
    FileWriteNumber(1, 0.00125f, true);
    FileWriteNumber(1, -2.5e-9f, false);
    FileClose(1);
    FileOpenInput(1, "RT.KVN");
    double a, b, c;
    bool ok;
    FileReadNumber(1, a, ok);
    FileReadNumber(1, b, ok);
    FileReadNumber(1, c, ok);
    // The reader returns a double, and the double nearest 144.1 is not equal to 144.1f. Only after
    // the cast must the value match the one written.
    EXPECT_EQ(static_cast<float>(a), 144.1f);
    EXPECT_EQ(static_cast<float>(b), 0.00125f);
    EXPECT_EQ(static_cast<float>(c), -2.5e-9f);
    FileClose(1);
}

TEST_F(FilesTest, NoNonFiniteNumberReachesAFile) {
    FileOpenOutput(1, "NAN.TXT");
    FileWriteNumber(1, std::numeric_limits<float>::quiet_NaN(), false);
    FileWriteNumber(1, std::numeric_limits<float>::infinity(), false);
    FileClose(1);
    std::string bytes = ReadBytes(Path("NAN.TXT"));
    // Looks for single letters, so "nan", "NaN" and "INF" are all caught. What is written in place
    // of such a number is left open.
    EXPECT_EQ(bytes.find_first_of("nNiI"), std::string::npos) << bytes;
}

TEST_F(FilesTest, OpenErrorsHaveTheirNumbers) {
    mkdir(Path("SUB").c_str(), 0755);
    Touch(Path("SUB/X.KVN"));
    // A pipe without a writer: opening it must neither block nor replace it.
    ASSERT_EQ(mkfifo(Path("FIFO").c_str(), 0644), 0);
    struct Case {
        const char* Name;
        bool Output;
        int Error;
    };
    // A missing file in an existing folder gives 53, a missing folder 76, and so does a path that
    // leads through a plain file. Drives A and B give 71, Q gives 68. A folder or a pipe is 53 for
    // reading but 64 for writing. "missing/../x" gives 76 because the path is not shortened as
    // text: the missing folder counts although ".." leaves it again.
    const std::vector<Case> cases = {
        {"MISSING.KVN", false, 53},
        {"NOWHERE\\X.KVN", false, 76},
        {"NOWHERE\\X.KVN", true, 76},
        {"A*B.KVN", false, 64},
        {"A?B.KVN", true, 64},
        {"BAD\"NAME", true, 64},
        {"A:X.KVN", false, 71},
        {"b:\\X.KVN", true, 71},
        {"Q:\\X.KVN", false, 68},
        {"SUB", false, 53},
        {"SUB", true, 64},
        {"FIFO", false, 53},
        {"FIFO", true, 64},
        {"SUB\\X.KVN\\Y.KVN", true, 76},
        {"SUB\\X.KVN\\Y.KVN", false, 76},
        {"SUB\\", true, 64},
        {"C:", false, 64},
        {"nowhere/x.kvn", false, 76},
        {"missing/../x", false, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        if (c.Output) {
            FileOpenOutput(1, c.Name);
        } else {
            FileOpenInput(1, c.Name);
        }
        EXPECT_FALSE(FileIsOpen(1));
        // Exactly one error for each row: a refused open must not report a second cause.
        EXPECT_EQ(Errors, std::vector<int>{c.Error});
    }
    struct stat st;
    ASSERT_EQ(lstat(Path("FIFO").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // The refused saves below SUB left neither a temporary file nor a Y.KVN.
    EXPECT_EQ(FolderListing(Path("SUB")), std::vector<std::string>{"X.KVN"});
}

// Saving through a symbolic link replaces the file it points to; the link stays.
TEST_F(FilesTest, SavingThroughALinkReplacesTheLinkedFile) {
    mkdir(Path("REAL").c_str(), 0755);
    WriteBytes(Path("REAL/D.KVN"), "OLD\r\n");
    // The target is relative to the folder of the link, not to the current folder of the process.
    ASSERT_EQ(symlink("REAL/D.KVN", Path("L.KVN").c_str()), 0);
    FileOpenOutput(1, "L.KVN");
    FileWriteLine(1, "NEW");
    FileClose(1);
    EXPECT_TRUE(Errors.empty());
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report a regular file even if the
    // link were intact.
    ASSERT_EQ(lstat(Path("L.KVN").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(Path("REAL/D.KVN")), "NEW\r\n");
    EXPECT_EQ(FolderListing(Path("REAL")), std::vector<std::string>{"D.KVN"});
}

// A link that points nowhere, or in a loop, is refused; the link stays as it
// was and nothing is created.
TEST_F(FilesTest, SavingOntoALinkThatPointsNowhereIsRefused) {
    struct LinkCase {
        const char* Name;
        const char* Target;
        int Error;
    };
    // symlink does not check its target, so the loop can be built from two links that name each
    // other.
    ASSERT_EQ(symlink("LOOP2.KVN", Path("LOOP1.KVN").c_str()), 0);
    ASSERT_EQ(symlink("LOOP1.KVN", Path("LOOP2.KVN").c_str()), 0);
    ASSERT_EQ(symlink("GONE/D.KVN", Path("DANGLE.KVN").c_str()), 0);
    ASSERT_EQ(symlink("MISSING.KVN", Path("NOWHERE.KVN").c_str()), 0);
    const LinkCase cases[] = {
        {"DANGLE.KVN", "GONE/D.KVN", 53},
        {"NOWHERE.KVN", "MISSING.KVN", 53},
        {"LOOP1.KVN", "LOOP2.KVN", 76},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Errors.clear();
        FileOpenOutput(1, c.Name);
        EXPECT_FALSE(FileIsOpen(1));
        EXPECT_EQ(Errors, std::vector<int>{c.Error});
        char target[64] = {};
        // readlink adds no terminating zero; the zeroed buffer and the size less one supply it for
        // the comparison below.
        ASSERT_GT(readlink(Path(c.Name).c_str(), target, sizeof target - 1), 0);
        EXPECT_STREQ(target, c.Target);
    }
    EXPECT_EQ(FolderListing(HeadlessFolder()),
              (std::vector<std::string>{"DANGLE.KVN", "LOOP1.KVN", "LOOP2.KVN", "NOWHERE.KVN"}));
}

TEST_F(FilesTest, ReplacementKeepsThePermissionBits) {
    // 0664 has a group write bit that a usual umask of 022 would remove from a new file, so the
    // mode must be set explicitly and not left to file creation.
    for (mode_t mode : {0600, 0640, 0604, 0664, 0700}) {
        SCOPED_TRACE(mode);
        WriteBytes(Path("P.KVN"), "OLD\r\n");
        ASSERT_EQ(chmod(Path("P.KVN").c_str(), mode), 0);
        FileOpenOutput(1, "P.KVN");
        FileWriteLine(1, "NEW");
        FileClose(1);
        struct stat st;
        ASSERT_EQ(stat(Path("P.KVN").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadBytes(Path("P.KVN")), "NEW\r\n");
    }
}

TEST_F(FilesTest, ReplacementKeepsTheOwnerAndGroupWhereTheSystemAllows) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another owner";
    WriteBytes(Path("O.KVN"), "OLD\r\n");
    // The kernel takes any numeric ids, so no account with these numbers has to exist.
    ASSERT_EQ(chown(Path("O.KVN").c_str(), 12345, 23456), 0);
    ASSERT_EQ(chmod(Path("O.KVN").c_str(), 0640), 0);
    FileOpenOutput(1, "O.KVN");
    FileWriteLine(1, "NEW");
    FileClose(1);
    struct stat st;
    ASSERT_EQ(stat(Path("O.KVN").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 12345u);
    EXPECT_EQ(st.st_gid, 23456u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes(Path("O.KVN")), "NEW\r\n");
}

// The saved file is a new file: another hard link of the old one keeps the
// old content (as the help file says).
TEST_F(FilesTest, AHardLinkOfTheOldFileKeepsTheOldContent) {
    WriteBytes(Path("H.KVN"), "OLD\r\n");
    // Both names share one inode. Writing into the old file in place would change COPY.KVN as
    // well.
    ASSERT_EQ(link(Path("H.KVN").c_str(), Path("COPY.KVN").c_str()), 0);
    FileOpenOutput(1, "H.KVN");
    FileWriteLine(1, "NEW");
    FileClose(1);
    EXPECT_EQ(ReadBytes(Path("H.KVN")), "NEW\r\n");
    EXPECT_EQ(ReadBytes(Path("COPY.KVN")), "OLD\r\n");
}

// A crash in the middle of a save removes its temporary file (with
// async-signal-safe calls); the old file stays.
TEST_F(FilesTest, TemporaryFilesOfSavesUnderWayAreRemovedAtACrash) {
    WriteBytes(Path("D.KVN"), "OLD\r\n");
    FileOpenOutput(1, "D.KVN");
    FileWriteLine(1, "NEW");
    FileOpenOutput(2, "E.KVN");
    // D.KVN and one temporary for each open output. E.KVN itself does not exist before its close.
    EXPECT_EQ(FolderListing(HeadlessFolder()).size(), 3u);
    FileRemoveTemporariesNow();
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"D.KVN"});
    // The channels are still open although their temporaries are gone; closing them must not touch
    // the old D.KVN.
    FileCloseAll();
    EXPECT_EQ(ReadBytes(Path("D.KVN")), "OLD\r\n");
    // Committed and abandoned files are no longer known: nothing else goes.
    FileOpenOutput(1, "F.KVN");
    FileClose(1);
    FileOpenOutput(1, "G.KVN");
    FileDiscard(1);
    FileRemoveTemporariesNow();
    // F.KVN was committed empty by its close; G.KVN was discarded and never appeared.
    EXPECT_EQ(FolderListing(HeadlessFolder()), (std::vector<std::string>{"D.KVN", "F.KVN"}));
}

TEST_F(FilesTest, ErrnoMapping) {
    // Several causes share a number: a full disk, a spent quota and the file size limit all give
    // 61, which lets the file size limit stand in for a full disk in a later test.
    const std::vector<std::pair<int, int>> table = {
        {ENOENT, 53}, {ENOTDIR, 76}, {ENAMETOOLONG, 64}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},
        {ENOSPC, 61}, {EDQUOT, 61},  {EFBIG, 61},        {ENXIO, 68},  {ENODEV, 68}, {EIO, 57},
        {EMFILE, 67}, {ELOOP, 76},   {EISDIR, 64},       {EBUSY, 75},
    };
    for (auto [e, n] : table) EXPECT_EQ(ErrorNumberOfErrno(e), n) << e;
}

TEST_F(FilesTest, RetryRunsTheOpenAgain) {
    // The handler makes the missing file appear and asks for a retry.
    OnError = [](int) { WriteBytes(HeadlessFolder() + "/LATE.TXT", "x\r\n"); };
    Actions = {ErrorAction::Retry};
    FileOpenInput(1, "LATE.TXT");
    // One error only: the second attempt found the file and did not call the handler again.
    EXPECT_EQ(Errors, std::vector<int>{53});
    EXPECT_TRUE(FileIsOpen(1));
    FileClose(1);
}

TEST_F(FilesTest, ChannelMisuseIsReported) {
    // X does not exist either, yet the error is 52 and not 53: the channel number is checked
    // before the file.
    FileOpenInput(3, "X");
    EXPECT_EQ(Errors, std::vector<int>{52});
    Errors.clear();
    double v;
    bool ok;
    EXPECT_FALSE(FileReadNumber(1, v, ok));
    EXPECT_EQ(Errors, std::vector<int>{52});
    Errors.clear();
    FileOpenOutput(1, "O.TXT");
    // The refused second open leaves the first one in force: the read below gets 54, for a channel
    // open for output, and not 52 for a closed one.
    FileOpenOutput(1, "P.TXT");
    EXPECT_EQ(Errors, std::vector<int>{55});
    Errors.clear();
    std::string t;
    FileReadLine(1, t);
    EXPECT_EQ(Errors, std::vector<int>{54});
    FileClose(1);
}

TEST_F(FilesTest, OpenForWritingKeepsTheOldFileUntilClose) {
    WriteBytes(Path("D.KVN"), "OLD\r\n");
    FileOpenOutput(1, "D.KVN");
    FileWriteLine(1, "NEW");
    // Until the close, the new text is only in the temporary file; a reader of D.KVN sees the old
    // content complete.
    EXPECT_EQ(ReadBytes(Path("D.KVN")), "OLD\r\n");
    FileClose(1);
    EXPECT_EQ(ReadBytes(Path("D.KVN")), "NEW\r\n");
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"D.KVN"});
}

TEST_F(FilesTest, FullDiskHalfWayLeavesTheOldFileByteForByte) {
    std::string old;
    // 300 bytes run through 0 to 255 and then 0 to 43, so zero, line ends and Ctrl-Z are all in
    // the file that must survive unchanged.
    for (int i = 0; i < 300; ++i) old += static_cast<char>(i & 0xFF);
    WriteBytes(Path("D.KVN"), old);
    FileOpenOutput(1, "D.KVN");
    FileSimulateWriteFailure(ENOSPC, 25);
    for (int i = 0; i < 10; ++i) FileWriteLine(1, "LINE OF THE NEW DESIGN");
    FileClose(1);
    // The first failing write is reported; the rest of the save is dropped.
    EXPECT_EQ(Errors, std::vector<int>{61});
    EXPECT_EQ(ReadBytes(Path("D.KVN")), old);
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"D.KVN"});
}

TEST_F(FilesTest, FullDiskThenRetryCompletesTheSave) {
    WriteBytes(Path("D.KVN"), "OLD\r\n");
    FileOpenOutput(1, "D.KVN");
    FileSimulateWriteFailure(ENOSPC, 3);
    // Lifts the simulated failure before the retry; otherwise the repeated write would fail again.
    OnError = [](int) { FileSimulateWriteFailure(0, 0); };
    Actions = {ErrorAction::Retry};
    FileWriteLine(1, "0123456789");
    FileClose(1);
    EXPECT_EQ(Errors, std::vector<int>{61});
    // The digits must appear once and complete: a retry may neither repeat bytes already written
    // nor skip the rest.
    EXPECT_EQ(ReadBytes(Path("D.KVN")), "0123456789\r\n");
}

// The last step of a save, the rename, fails when a folder has taken the
// file's place meanwhile: Continue keeps what is there, Retry renames again.
TEST_F(FilesTest, FailedRenameAtCloseCanBeRetriedOrAbandoned) {
    FileOpenOutput(1, "R.KVN");
    FileWriteLine(1, "NEW");
    // Works only because the open did not create R.KVN; the name is still free until the close.
    mkdir(Path("R.KVN").c_str(), 0755);
    Touch(Path("R.KVN/INSIDE"));
    FileClose(1);
    EXPECT_EQ(Errors, std::vector<int>{64});
    EXPECT_FALSE(FileIsOpen(1));
    // After the abandoned rename the temporary file is gone too.
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"R.KVN"});
    EXPECT_EQ(FolderListing(Path("R.KVN")), std::vector<std::string>{"INSIDE"});

    Errors.clear();
    FileOpenOutput(1, "S.KVN");
    FileWriteLine(1, "NEW");
    mkdir(Path("S.KVN").c_str(), 0755);
    Touch(Path("S.KVN/INSIDE"));
    OnError = [](int) {
        // The file goes first, since rmdir removes only an empty folder. After that the name is
        // free for the second rename.
        unlink((HeadlessFolder() + "/S.KVN/INSIDE").c_str());
        rmdir((HeadlessFolder() + "/S.KVN").c_str());
    };
    Actions = {ErrorAction::Retry};
    FileClose(1);
    EXPECT_EQ(Errors, std::vector<int>{64});
    EXPECT_EQ(ReadBytes(Path("S.KVN")), "NEW\r\n");
}

TEST_F(FilesTest, DiscardKeepsTheOldFile) {
    WriteBytes(Path("D.KVN"), "OLD\r\n");
    FileOpenOutput(1, "D.KVN");
    FileWriteLine(1, "NEW");
    FileDiscard(1);
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_EQ(ReadBytes(Path("D.KVN")), "OLD\r\n");
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"D.KVN"});
}

// A real failure of the kernel half-way: the file size limit makes a write
// fail with EFBIG after some bytes, as a full disk would.
TEST_F(FilesTest, KernelRefusedWriteHalfWayKeepsTheOldFile) {
    std::string old(5000, 'o');
    WriteBytes(Path("BIG.KVN"), old);
    FileOpenOutput(1, "BIG.KVN");
    ASSERT_TRUE(FileIsOpen(1));
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered; a process without privileges could not raise the hard limit
    // again.
    small.rlim_cur = 1000;
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    // By default SIGXFSZ ends the process. With the signal ignored, the write returns EFBIG, which
    // is reported as 61.
    sigaction(SIGXFSZ, &ignore, &previous);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100 lines of 32 bytes with their line ends make 3200 bytes, well past the limit of 1000.
    for (int i = 0; i < 100; ++i) FileWriteLine(1, std::string(30, 'n'));
    // The limit is lifted before the close, so the close itself could succeed. It must still not
    // commit, because an earlier write has failed.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &previous, nullptr);
    FileClose(1);
    EXPECT_EQ(Errors, std::vector<int>{61});
    EXPECT_EQ(ReadBytes(Path("BIG.KVN")), old);
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"BIG.KVN"});
}

// A folder without write permission refuses the save with 70 and keeps the
// old file. Permissions do not bind root, so as root the save runs in a child
// process that has given up root.
TEST_F(FilesTest, FolderWithoutWritePermissionGives70) {
    mkdir(Path("RO").c_str(), 0755);
    WriteBytes(Path("RO/D.KVN"), "OLD\r\n");
    // Lets the child reach RO after it has changed to another user.
    chmod(HeadlessFolder().c_str(), 0755);
    chmod(Path("RO").c_str(), 0555);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // _exit skips the exit handlers and the buffered output inherited from the parent. Status
        // 3 marks a child that could not give up root, apart from 1 for a wrong result.
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        Errors.clear();
        FileOpenOutput(1, "RO\\D.KVN");
        // The child records into its own copy of Errors, so the verdict can reach the parent only
        // as the exit status.
        bool refused = Errors == std::vector<int>{70} && !FileIsOpen(1);
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // Comes before the assertions, because a failing ASSERT returns at once and would leave a
    // folder whose content cannot be removed.
    chmod(Path("RO").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadBytes(Path("RO/D.KVN")), "OLD\r\n");
    EXPECT_EQ(FolderListing(Path("RO")), std::vector<std::string>{"D.KVN"});
}

TEST_F(FilesTest, SavingKeepsTheModeOfTheOldFile) {
    WriteBytes(Path("M.KVN"), "OLD\r\n");
    chmod(Path("M.KVN").c_str(), 0640);
    FileOpenOutput(1, "M.KVN");
    FileWriteLine(1, "NEW");
    FileClose(1);
    struct stat st;
    ASSERT_EQ(stat(Path("M.KVN").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FilesTest, ResetAbandonsOpenOutputAndKeepsTheOldFile) {
    WriteBytes(Path("K.KVN"), "OLD\r\n");
    FileOpenOutput(1, "K.KVN");
    FileWriteLine(1, "NEW");
    // The same call as in TearDown: a save left open by a failed test never reaches its target.
    ResetFiles();
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_EQ(ReadBytes(Path("K.KVN")), "OLD\r\n");
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"K.KVN"});
}

// Program end closes what a command left open: output that its command never
// closed is not known to be complete, so it never replaces the old file.
TEST_F(FilesTest, CloseAllAbandonsOpenOutputAndKeepsTheOldFile) {
    WriteBytes(Path("LAST.TXT"), "OLD\r\n");
    FileOpenOutput(2, "LAST.TXT");
    FileWriteLine(2, "SAVED");
    // Channel 1 opens the old file under the name that channel 2 is still saving to, so an input
    // and an unfinished output are closed together.
    FileOpenInput(1, "LAST.TXT");
    FileCloseAll();
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_FALSE(FileIsOpen(2));
    EXPECT_EQ(ReadBytes(Path("LAST.TXT")), "OLD\r\n");
    EXPECT_EQ(FolderListing(HeadlessFolder()), std::vector<std::string>{"LAST.TXT"});
}

}  // namespace
