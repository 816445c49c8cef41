// DOS names: 8.3 validity, aliases, case-blind lookup, masks, the current
// directory and the directory search record.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/headless.h"

namespace {

// The error numbers delivered during a test, in order. Recorder answers Continue, so a failing
// call comes back to the test and several failures can be gathered and compared at once. SetUp
// empties the list, since it outlives each test.
std::vector<int> Errors;
ErrorAction Recorder(int number) {
    Errors.push_back(number);
    return ErrorAction::Continue;
}

// Creates the file, or empties one already there, and writes the bytes unchanged. The stream
// closes on return, so the contents are on disk before the next call looks for them.
void Touch(const std::string& path, const std::string& bytes = "") {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Each test works in the folder given by HeadlessFolder, which is also the current directory at
// the start, so a relative DOS name and Path(name) lead to the same place. The recorder goes in
// after HeadlessStart, so that errors are noted instead of ending the run.
class DosNamesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        Errors.clear();
        InstallErrorHandler(Recorder);
    }
    void TearDown() override { HeadlessStop(); }
    std::string Path(const std::string& name) { return HeadlessFolder() + "/" + name; }
    // Maps each Linux name in the folder to its DOS name. Looking up a missing name with [] gives
    // an empty string and adds an entry, so check the map's size before any lookup.
    std::map<std::string, std::string> Names(const std::string& folder) {
        std::map<std::string, std::string> m;
        for (const DosName& d : DosNamesOf(folder)) m[d.LinuxName] = d.Dos;
        return m;
    }
};

TEST(DosNameRules, ValidNames) {
    // A valid name has one to eight characters, then optionally a dot and one to three more, in
    // capitals. A dot with nothing on one side of it fails, and so do "." and "..", although masks
    // accept those two.
    const std::vector<std::pair<const char*, bool>> table = {
        {"X.KVN", true},
        {"YAGI2M.KVN", true},
        {"12345678.123", true},
        {"NOEXT", true},
        {"A_B-C~1.$$$", true},
        {"123456789.KVN", false},
        {"NAME.KVNX", false},
        {"yagi.kvn", false},
        {"Yagi.KVN", false},
        {"A.B.C", false},
        {"MY FILE.KVN", false},
        {"A+B.KVN", false},
        {"NAME.", false},
        {".KVN", false},
        {".", false},
        {"..", false},
        {"", false},
        {"A[1].KVN", false},
    };
    for (auto [name, valid] : table) EXPECT_EQ(IsDosName(name), valid) << name;
}

TEST(DosNameRules, MasksMatchTheEightThreeFormWithoutCase) {
    struct Case {
        const char* Mask;
        const char* Name;
        bool Match;
    };
    const std::vector<Case> table = {
        {"*.KVN", "YAGI.KVN", true},
        {"*.kvn", "YAGI.KVN", true},
        {"*.KVN", "YAGI.TXT", false},
        {"*.*", "YAGI.KVN", true},
        {"*.*", "NOEXT", true},
        {"*.*", ".", true},
        {"*.*", "..", true},
        {"*.KVN", "..", false},
        {"*", "NOEXT", true},
        {"*", "YAGI.KVN", false},
        {"Y?GI.KVN", "YOGI.KVN", true},
        {"Y?GI.KVN", "YGI.KVN", false},
        {"YAGI?.KVN", "YAGI.KVN", true},
        {"A*.K*", "ANT.KVN", true},
        {"A*.K*", "BANT.KVN", false},
        {"??.*", "AB.C", true},
        {"??.*", "ABC.C", false},
        {"LONGDE~1.KVN", "longde~1.kvn", true},
    };
    for (const Case& c : table) {
        EXPECT_EQ(DosMaskMatches(c.Mask, c.Name), c.Match) << c.Mask << " " << c.Name;
    }
}

TEST_F(DosNamesTest, UpperCaseNamesAndLowerCaseNamesThatFitKeepTheirName) {
    // "yagi.kvn" and "YAGI.KVN" are two files on Linux but one name in DOS. The file already in
    // capitals keeps the name, whatever order the folder is read in.
    for (const char* n : {"GOOD.KVN", "Ant.Kvn", "note", "YAGI.KVN", "yagi.kvn", "YAGI~1.KVN"}) {
        Touch(Path(n));
    }
    auto names = Names(HeadlessFolder());
    EXPECT_EQ(names["GOOD.KVN"], "GOOD.KVN");
    EXPECT_EQ(names["YAGI.KVN"], "YAGI.KVN");
    EXPECT_EQ(names["YAGI~1.KVN"], "YAGI~1.KVN");
    EXPECT_EQ(names["Ant.Kvn"], "ANT.KVN");
    EXPECT_EQ(names["note"], "NOTE");
    // "yagi.kvn" clashes with "YAGI.KVN" and needs an alias.
    EXPECT_NE(names["yagi.kvn"].find('~'), std::string::npos);
}

// An alias: the first two name characters DOS accepts, four hex digits, "~"
// and a number, and the first three characters of the extension.
void ExpectAliasShape(const std::string& alias, const std::string& start, const std::string& ext) {
    // Names the alias in any failure below. The checks index into the text, so the alias must have
    // at least seven characters: two letters, four digits at places 2 to 5 and the "~" at place 6.
    SCOPED_TRACE(alias);
    EXPECT_TRUE(IsDosName(alias));
    EXPECT_EQ(alias.substr(0, 2), start);
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(alias[2])) &&
                std::isxdigit(static_cast<unsigned char>(alias[5])));
    EXPECT_EQ(alias[6], '~');
    size_t dot = alias.find('.');
    // An alias without a dot counts as having an empty extension.
    EXPECT_EQ(dot == std::string::npos ? "" : alias.substr(dot + 1), ext);
}

TEST_F(DosNamesTest, AliasesForLongAndOddNames) {
    // The names cover the ways a name can fail to fit: too long, a blank, several dots, a
    // four-letter extension, letters outside ASCII and a character DOS refuses. The \xc3\xa9 pairs
    // are single letters in UTF-8, and each pair becomes one "_", not two.
    for (const char* n : {"longdesign.kvn", "longdetail.kvn", "My File.txt", "a.b.c", "YAGI~1.KVN2",
                          "antenna.json", "\xc3\xa9t\xc3\xa9.kvn", "x+y.kvn", ".hidden"}) {
        Touch(Path(n));
    }
    auto names = Names(HeadlessFolder());
    EXPECT_EQ(names.size(), 8u);  // the hidden name has none
    // Two names that would share LONGDE~1.KVN are told apart by a hash.
    ExpectAliasShape(names["longdesign.kvn"], "LO", "KVN");
    ExpectAliasShape(names["longdetail.kvn"], "LO", "KVN");
    // A name alone with its alias keeps the plain form.
    EXPECT_EQ(names["My File.txt"], "MYFILE~1.TXT");
    // The last dot starts the extension and earlier dots are dropped, so "a.b.c" becomes AB and C.
    // Blanks are dropped too, whereas the "+" in "x+y" becomes "_".
    EXPECT_EQ(names["a.b.c"], "AB~1.C");
    // The stem is cut to six characters to leave room for "~1", even if it already ends in a
    // number: YAGI~1 plus ~1 fills all eight places.
    EXPECT_EQ(names["YAGI~1.KVN2"], "YAGI~1~1.KVN");
    EXPECT_EQ(names["antenna.json"], "ANTENN~1.JSO");
    EXPECT_EQ(names["\xc3\xa9t\xc3\xa9.kvn"], "_T_~1.KVN");
    EXPECT_EQ(names["x+y.kvn"], "X_Y~1.KVN");
    std::set<std::string> seen;
    for (auto& [linuxName, dos] : names) {
        EXPECT_TRUE(IsDosName(dos)) << dos;
        // insert reports false for a name already in the set, so this fails if two files share an
        // alias.
        EXPECT_TRUE(seen.insert(dos).second) << dos;
    }
}

TEST_F(DosNamesTest, AliasesStayWhenOtherEntriesComeAndGo) {
    for (const char* n : {"longdesign.kvn", "longdetail.kvn", "Long Folder"}) Touch(Path(n));
    auto before = Names(HeadlessFolder());
    EXPECT_EQ(Names(HeadlessFolder()), before);
    // Thirty more names that begin with LONGDE arrive, and the file that first clashed with
    // longdesign.kvn goes. A saved or displayed alias must still lead to the same file after such
    // changes.
    for (int i = 0; i < 30; ++i) Touch(Path("longdesign" + std::to_string(i) + ".kvn"));
    Touch(Path("a long name.kvn"));
    unlink(Path("longdetail.kvn").c_str());
    auto after = Names(HeadlessFolder());
    EXPECT_EQ(after["longdesign.kvn"], before["longdesign.kvn"]);
    EXPECT_EQ(after["Long Folder"], before["Long Folder"]);
}

TEST_F(DosNamesTest, NamesWhoseAliasesWouldBeEqualAreNumbered) {
    mkdir(Path("ONE").c_str(), 0755);
    Touch(Path("ONE/longdesign.kvn"));
    // Alone in its folder, the file shows which alias it would take first. The second folder then
    // has that very name occupied by another file.
    std::string alias = DosNameOf(Path("ONE"), "longdesign.kvn");
    // Stops the test here if the number isn't at places 6 and 7, because the expected second alias
    // is made by changing place 7 from 1 to 2.
    ASSERT_EQ(alias.substr(6, 2), "~1");
    // Where a file already has that name, the alias takes the next number.
    mkdir(Path("TWO").c_str(), 0755);
    Touch(Path("TWO/longdesign.kvn"), "LONG");
    Touch(Path("TWO/" + alias), "SHORT");
    std::string second = alias;
    second[7] = '2';
    EXPECT_EQ(DosNameOf(Path("TWO"), "longdesign.kvn"), second);
    // Looking the names up must agree with handing them out: the numbered alias leads to the long
    // name, and the plain one to the file that really bears it.
    EXPECT_EQ(ResolveDosName("TWO\\" + second), Path("TWO/longdesign.kvn"));
    EXPECT_EQ(ResolveDosName("TWO\\" + alias), Path("TWO/" + alias));
}

TEST_F(DosNamesTest, OpenFindsFilesByAliasAndWithoutRegardToCase) {
    Touch(Path("longdesign.kvn"), "DESIGN\r\n");
    Touch(Path("longdetail.kvn"), "DETAIL\r\n");
    Touch(Path("Mixed.Kvn"), "MIXED\r\n");
    struct Case {
        const char* Name;
        const char* Content;
    };
    // These strings must outlive the table below, which holds pointers into them. The second is
    // put in lower case before its pointer is taken, to show that aliases ignore case as well.
    std::string design = DosNameOf(HeadlessFolder(), "longdesign.kvn");
    std::string detail = DosNameOf(HeadlessFolder(), "longdetail.kvn");
    for (char& c : detail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const Case& c : std::vector<Case>{{design.c_str(), "DESIGN"},
                                           {detail.c_str(), "DETAIL"},
                                           {"MIXED.KVN", "MIXED"},
                                           {"mixed.kvn", "MIXED"},
                                           {"C:longdesign.kvn", "DESIGN"}}) {
        SCOPED_TRACE(c.Name);
        FileOpenInput(1, c.Name);
        ASSERT_TRUE(FileIsOpen(1));
        std::string line;
        // The line comes back without the carriage return and line feed that end it in the file.
        FileReadLine(1, line);
        EXPECT_EQ(line, c.Content);
        FileClose(1);
    }
    EXPECT_TRUE(Errors.empty());
    // Saving through the alias replaces the real file, not a new one.
    FileOpenOutput(1, design);
    FileWriteLine(1, "NEW");
    FileClose(1);
    EXPECT_EQ(ResolveDosName(design), Path("longdesign.kvn"));
    std::ifstream in(Path("longdesign.kvn"));
    std::string line;
    std::getline(in, line);
    // FileWriteLine ends lines with a carriage return and a line feed. std::getline removes just
    // the line feed, so the "\r" shows that the DOS line end was written.
    EXPECT_EQ(line, "NEW\r");
}

TEST_F(DosNamesTest, ChangeDirectoryByAliasAndCurrentDirectoryShowsAliases) {
    mkdir(Path("Long Folder Name").c_str(), 0755);
    mkdir(Path("Long Folder Name/inner").c_str(), 0755);
    std::string alias = DosNameOf(HeadlessFolder(), "Long Folder Name");
    EXPECT_EQ(alias, "LONGFO~1");
    // One path mixes an alias with a folder name in the wrong case, so each part has to be looked
    // up in the folder found before it.
    ChangeDirectory(alias + "\\INNER");
    EXPECT_TRUE(Errors.empty());
    char buffer[4096];
    // getcwd gives the real Linux directory, independent of the DOS form that CurrentDirectoryOf
    // builds.
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), Path("Long Folder Name/inner"));
    std::string dos = CurrentDirectoryOf(0);
    ASSERT_GT(dos.size(), 15u);
    // The last 15 characters are "\LONGFO~1\INNER": 1 + 8 + 1 + 5. What comes before depends on
    // where the test folder lies, so it isn't compared.
    EXPECT_EQ(dos.substr(dos.size() - 15), "\\" + alias + "\\INNER");
    EXPECT_EQ(dos.find('/'), std::string::npos);
    // The text has neither a drive nor a leading backslash, so a caller puts "C:\" in front to get
    // a full path, as is done further down.
    EXPECT_NE(dos[0], '\\');
    EXPECT_EQ(dos.find(':'), std::string::npos);
    EXPECT_EQ(CurrentDirectoryOf(3), dos);
    // Back up with ".." and a full DOS path from the root.
    ChangeDirectory("..");
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), Path("Long Folder Name"));
    ChangeDirectory("C:\\" + dos);
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), Path("Long Folder Name/inner"));
    EXPECT_TRUE(Errors.empty());
}

// Below a folder that may be passed through but not listed (mode 0711) the
// current directory still leads back to where it is. Permissions do not bind
// root, so as root this runs in a child process that has given up root.
TEST_F(DosNamesTest, CurrentDirectoryBelowAFolderThatCannotBeListed) {
    mkdir(Path("Locked Room").c_str(), 0711);
    mkdir(Path("Locked Room/Inner Dir").c_str(), 0755);
    // After giving up root, the child still has to pass through the test folder to reach the
    // locked one, so others need access to it.
    chmod(HeadlessFolder().c_str(), 0755);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Test failures noted in the child would not reach the parent, so each step that can go wrong
    // has an exit code of its own. _exit leaves at once, without running the parent's cleanup a
    // second time.
    if (child == 0) {
        if (geteuid() == 0 && setuid(65534) != 0) _exit(3);
        if (chdir(Path("Locked Room/Inner Dir").c_str()) != 0) _exit(4);
        std::string dos = CurrentDirectoryOf(0);
        // Without a listing no alias can be worked out, so the folder appears under its Linux
        // name, blank included.
        if (dos.size() < 10 || dos.substr(dos.size() - 10) != "\\Inner Dir") _exit(5);
        // Moves away first, so that ChangeDirectory has to find the whole way back from the text
        // alone.
        if (chdir("/") != 0) _exit(6);
        Errors.clear();
        ChangeDirectory("C:\\" + dos);
        char buffer[4096];
        if (!Errors.empty() || !getcwd(buffer, sizeof buffer)) _exit(7);
        _exit(std::string(buffer) == Path("Locked Room/Inner Dir") ? 0 : 8);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // The exit code means something only if the child ended normally and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Blanks typed after a name or before it do not become part of the file name.
TEST_F(DosNamesTest, BlanksAroundANameDoNotCount) {
    mkdir(Path("SUB").c_str(), 0755);
    Touch(Path("SUB/OLD.KVN"), "OLD\r\n");
    // Blanks are removed around each part of the path, not just at its two ends: "  SUB  " in the
    // middle still finds SUB.
    EXPECT_EQ(ResolveDosName("  SUB  \\OLD.KVN   "), Path("SUB/OLD.KVN"));
    EXPECT_EQ(ResolveDosName(" C:\\" + CurrentDirectoryOf(0) + "\\SUB\\OLD.KVN "),
              Path("SUB/OLD.KVN"));
    FileOpenOutput(1, "SUB\\NEW.KVN  ");
    FileWriteLine(1, "NEW");
    FileClose(1);
    // Opening the file under its exact Linux name proves that the two typed blanks were not saved
    // as part of it.
    std::ifstream in(Path("SUB/NEW.KVN"), std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, "NEW\r\n");
    FileOpenInput(1, "SUB\\NEW.KVN");
    EXPECT_TRUE(FileIsOpen(1));
    FileClose(1);
    EXPECT_TRUE(Errors.empty());
    // With the blanks gone no name is left, so the open fails with a single error and file 1 stays
    // closed.
    FileOpenOutput(1, "   ");
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_EQ(Errors, std::vector<int>{64});
}

TEST_F(DosNamesTest, RootAndDriveAndMissingFolders) {
    EXPECT_EQ(CurrentDriveNumber(), 2);
    ChangeDirectory("C:\\");
    // The root is an empty string, so "C:\" in front of it still makes a valid path.
    EXPECT_EQ(CurrentDirectoryOf(0), "");
    ChangeDirectory(HeadlessFolder());
    EXPECT_TRUE(Errors.empty());
    ChangeDirectory("NOSUCH");
    ChangeDirectory("A:\\");
    ChangeDirectory("E:\\");
    Touch(Path("FILE.TXT"));
    ChangeDirectory("FILE.TXT");
    // The numbers follow the four calls in order: a missing folder, drive A, drive E, and a file
    // given as a folder. The first and last give the same number. None of the failed changes may
    // move the current directory, as the check below shows.
    EXPECT_EQ(Errors, (std::vector<int>{76, 71, 68, 76}));
    char buffer[4096];
    ASSERT_NE(getcwd(buffer, sizeof buffer), nullptr);
    EXPECT_EQ(std::string(buffer), HeadlessFolder());
}

// One entry of a directory listing. The comparison lets whole lists be checked with EXPECT_EQ, and
// the stream operator makes a failed check readable.
struct Found {
    std::string Name;
    int Attribute;
    bool operator==(const Found&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Found& f) {
    return os << f.Name << "/" << f.Attribute;
}

// Lists as the directory browser does: the record cleared before each call.
std::vector<Found> List(const std::string& pattern, int mask) {
    // The search calls write into this local record once SetSearchRecord has been given it. Call
    // SetSearchRecord again before any search made after List returns, since the record is gone by
    // then.
    uint8_t record[SearchRecordSize];
    auto clear = [&] {
        std::memset(record, 0, sizeof record);
        record[19] = ' ';
        std::memset(record + 30, ' ', 13);
    };
    clear();
    SetSearchRecord(record);
    std::vector<Found> out;
    // A result whose low four bits are 0 means an entry was found; anything else ends the listing.
    for (int r = SearchFirst(pattern, mask); (r & 15) == 0; r = SearchNext()) {
        const char* name = reinterpret_cast<const char*>(record + 30);
        size_t len = strnlen(name, 13);
        // The name field has 13 bytes, so a length below 13 means that the closing 0 byte lies
        // inside it.
        EXPECT_LT(len, 13u);
        // After the 0 byte the field keeps its blanks.
        for (size_t i = len + 1; i < 13; ++i) EXPECT_EQ(record[30 + i], ' ');
        EXPECT_EQ(record[19], ' ');
        EXPECT_EQ(record[20], 0);
        out.push_back({std::string(name, len), record[21]});
        // Wipes the whole record before the next call, so SearchNext can't depend on anything left
        // in it, and bytes of a longer earlier name can't pass for part of a shorter one.
        clear();
    }
    return out;
}

TEST_F(DosNamesTest, DirectoryListingShowsDotDotAndFilesAndHidesDotfiles) {
    mkdir(Path("SUB").c_str(), 0755);
    mkdir(Path("sub two").c_str(), 0755);
    std::string subTwo = DosNameOf(HeadlessFolder(), "sub two");
    mkdir(Path(".hiddendir").c_str(), 0755);
    Touch(Path("A.KVN"), "12345");
    Touch(Path("b.kvn"));
    Touch(Path("NOTES.TXT"));
    Touch(Path(".hidden.kvn"));
    // Entries come sorted by their DOS names.
    std::vector<Found> expected = {{".", 0x10},     {"..", 0x10},        {"A.KVN", 0x20},
                                   {"B.KVN", 0x20}, {"NOTES.TXT", 0x20}, {"SUB", 0x10},
                                   {subTwo, 0x10}};
    // The place of "sub two" depends on its alias, which is not written out here, so the expected
    // list is sorted as the listing is.
    std::sort(expected.begin(), expected.end(),
              [](const Found& a, const Found& b) { return a.Name < b.Name; });
    // Mask 16 brings in folders along with the files; mask 0 in the next check gives files alone.
    // Dotfiles and dot folders appear in neither.
    EXPECT_EQ(List("*.*", 16), expected);
    EXPECT_EQ(List("*.KVN", 0), (std::vector<Found>{{"A.KVN", 0x20}, {"B.KVN", 0x20}}));
    EXPECT_EQ(List("C:\\" + CurrentDirectoryOf(0) + "\\*.txt", 0),
              (std::vector<Found>{{"NOTES.TXT", 0x20}}));
    EXPECT_EQ(List("SUB\\*.*", 16), (std::vector<Found>{{".", 0x10}, {"..", 0x10}}));
    // A missing folder gives an empty listing, and no error reaches the handler.
    EXPECT_TRUE(List("NOSUCH\\*.*", 16).empty());
    EXPECT_TRUE(List("*.BAS", 0).empty());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(DosNamesTest, SearchRecordLayout) {
    // 70000 is 0x11170, too big for two bytes, so the size check also covers the third byte of the
    // field.
    Touch(Path("SIZE.DAT"), std::string(70000, 'x'));
    uint8_t record[SearchRecordSize];
    std::memset(record, 0, sizeof record);
    std::memset(record + 30, ' ', 13);
    SetSearchRecord(record);
    ASSERT_EQ(SearchFirst("*.DAT", 0), 0);
    EXPECT_EQ(record[21], 0x20);
    // The size is stored with its lowest byte first: 0x70, 0x11, 0x01, 0x00.
    uint32_t size = record[26] | record[27] << 8 | record[28] << 16 | record[29] << 24;
    EXPECT_EQ(size, 70000u);
    // The date packs the years since 1980 into the top seven bits and the month into the four bits
    // from bit 5.
    unsigned date = record[24] | record[25] << 8;
    EXPECT_GE(date >> 9, 2020u - 1980u);  // the year of a file made now
    EXPECT_GE((date >> 5) & 15, 1u);
    EXPECT_LE((date >> 5) & 15, 12u);
    // The length of 9 takes in the 0 byte after the eight characters, so the end mark is compared
    // too.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(record + 30), 9), std::string("SIZE.DAT\0", 9));
    EXPECT_NE(SearchNext(), 0);
}

TEST_F(DosNamesTest, TwelveCharacterNameEndsWithItsZeroInTheLastByte) {
    // Eight characters, a dot and three more make 12, the longest DOS name. With its 0 byte it
    // fills the 13-byte field exactly, and List checks that the 0 is there.
    Touch(Path("ABCDEFGH.KVN"));
    auto found = List("*.KVN", 0);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Name, "ABCDEFGH.KVN");
}

TEST_F(DosNamesTest, LinuxPathsAreTakenAsTheyStand) {
    Touch(Path("lower.txt"), "L\r\n");
    FileOpenInput(1, Path("lower.txt"));
    EXPECT_TRUE(FileIsOpen(1));
    FileClose(1);
    // A path from Path() starts at the Linux root and is used exactly as given, so the wrong case
    // finds nothing, whereas a DOS name would have matched.
    FileOpenInput(1, Path("LOWER.TXT"));
    EXPECT_FALSE(FileIsOpen(1));
    EXPECT_EQ(Errors, std::vector<int>{53});
}

// Upper case as DOS has it: ASCII letters only, every other byte as it is.
TEST(UpperCase, AsciiLettersOnly) {
    EXPECT_EQ(UpperCase('a'), 'A');
    EXPECT_EQ(UpperCase('z'), 'Z');
    EXPECT_EQ(UpperCase('Q'), 'Q');
    // "{" and "`" are the characters just after "z" and just before "a", so they catch a range
    // that is one too wide at either end.
    EXPECT_EQ(UpperCase('{'), '{');
    EXPECT_EQ(UpperCase('`'), '`');
    // Byte 0xe9 is negative where char is signed, and it must come through unchanged all the same.
    EXPECT_EQ(UpperCase(static_cast<char>(0xe9)), static_cast<char>(0xe9));
    EXPECT_EQ(UpperCase(std::string("c:\\kvn\\yagi6m.kvn")), "C:\\KVN\\YAGI6M.KVN");
    EXPECT_EQ(UpperCase(std::string("")), "");
}

}  // namespace
