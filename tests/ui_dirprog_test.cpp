// DIRPROG: current drive and directory, the directory list, the selector.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/design_state.h"
#include "platform/console.h"
#include "platform/files.h"
#include "tests/support/headless.h"
#include "ui/dirprog.h"

namespace {

// Checks the directory calls and the list selector on real files and on a screen read back cell by
// cell. ListDirectory fills a list, used from index 1, with 20-character entries; PickFromList
// draws such a list in a window, follows the queued keys and gives back the entry number. SetUp
// starts the headless machine before it asks for the temporary folder, where the tests make their
// files. The colour values here build the attribute bytes that the selector tests compare with the
// screen.
constexpr int Fore = 14, Back = 2, HeadFore = 15, HeadBack = 4;
// A screen attribute holds the background in its high four bits: 2 x 16 + 14 = 46.
constexpr int Normal = Back * 16 + Fore;
constexpr int Highlight = Fore * 16 + Back;  // not masked: blinks with a bright foreground
constexpr int Heading = HeadBack * 16 + HeadFore;

// A list entry as ListDirectory makes it.
std::string Entry(const std::string& name, bool folder) {
    // Name, zero byte and blanks fill 13 characters, then come a blank, five characters for the
    // folder mark and a blank: 20 in all. A.KVN takes 5, the zero byte 1, and 7 blanks follow. The
    // mark starts at offset 14, where the large-folder test looks for it.
    std::string field = name;
    if (field.size() < 13) field += '\0';
    field.resize(13, ' ');
    return field + " " + (folder ? "<DIR>" : "     ") + " ";
}

class DirProgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        State.MainFore = 15;
        State.MainBack = 1;
        State.MenuFore = 0;
        State.MenuBack = 7;
        folder_ = HeadlessFolder();
    }
    void TearDown() override { HeadlessStop(); }

    void MakeFile(const std::string& name) {
        const int fd = open((folder_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << name;
        close(fd);
    }
    void MakeFolder(const std::string& name) {
        ASSERT_EQ(mkdir((folder_ + "/" + name).c_str(), 0755), 0) << name;
    }

    // The pattern: a folder path and a mask. The file commands give the drive
    // and the whole directory; here the folder is the current one, named
    // relatively so that the DOS aliases of other folders in the temporary
    // folder (which change while other tests run) play no part.
    static std::string Pattern(const std::string& mask) { return mask; }

    static std::vector<std::string> List(const std::string& mask, int& count) {
        std::vector<std::string> list(DirListCapacity + 1);
        int attribute = 16;
        ListDirectory(Pattern(mask), list, attribute, count);
        // The attribute, 16 for the directory bit 0x10, goes in by reference and must come back as
        // it was.
        EXPECT_EQ(attribute, 16);
        return list;
    }

    // Numbered entries F01.KVN ... for the selector.
    static std::vector<std::string> Numbered(int count) {
        std::vector<std::string> list(DirListCapacity + 1);
        for (int i = 1; i <= count; ++i) {
            std::string name = "F" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".KVN";
            list[i] = Entry(name, false);
        }
        return list;
    }

    struct Pick {
        int Status;
        // Entry number from 1, or 0 after Esc; the starting -1 remains if the selector never sets
        // it.
        int Choice;
        // Rows asked for on the way in; the selector lowers it when the list is shorter.
        int Visible;
    };
    static Pick RunPick(const std::string& keys, int count,
                        const std::string& title = "ABCDEFGHIJKL",
                        const std::string& position = "0", int visible = 10, int shadow = -1) {
        const std::vector<std::string> list = Numbered(count);
        HeadlessKeys(keys);
        Pick pick{0, -1, visible};
        // Once the keys run out the status is -1 and the window stays drawn, which is how the
        // cases without Enter or Esc inspect it.
        pick.Status = HeadlessRun([&] {
            PickFromList(title, pick.Visible, count, list, 2, Fore, Back, HeadFore, HeadBack,
                         position, shadow, pick.Choice);
        });
        return pick;
    }

    std::string folder_;
};

// ---- CurrentDrive, CurrentDirectory ----

TEST_F(DirProgTest, CurrentDriveIsALetterAndTheDirectoryHasNoDriveOrLeadingBackslash) {
    EXPECT_EQ(CurrentDrive(), std::string(1, static_cast<char>('A' + CurrentDriveNumber())));
    EXPECT_EQ(CurrentDrive(), "C");
    MakeFolder("SUB");
    ChangeDirectory("SUB");
    // The folders above belong to the temporary folder, whose DOS aliases may
    // change while other tests run; the last one is ours.
    for (const std::string drive : {"C", "c", ""}) {
        SCOPED_TRACE(drive);
        const std::string directory = CurrentDirectory(drive);
        // Guards the next line: with fewer than 4 characters size() - 4 would wrap round to a huge
        // offset and substr would throw.
        ASSERT_GT(directory.size(), 4u);
        EXPECT_EQ(directory.substr(directory.size() - 4), "\\SUB");
        EXPECT_NE(directory[0], '\\');
        EXPECT_EQ(directory.find(':'), std::string::npos);
        EXPECT_EQ(directory.find('\0'), std::string::npos);
    }
}

// ---- ListDirectory ----

TEST_F(DirProgTest, ParentFolderFirstThenTheMatchingFiles) {
    MakeFile("A.KVN");
    MakeFile("B.KVN");
    MakeFile("C.TXT");
    int count = -1;
    const std::vector<std::string> list = List("*.KVN", count);
    ASSERT_EQ(count, 3);
    // The explicit length 3 keeps the zero byte, at which a plain literal would end.
    EXPECT_EQ(list[1], std::string("..\0", 3) + std::string(10, ' ') + " <DIR> ");
    EXPECT_EQ(list[2], Entry("A.KVN", false));
    EXPECT_EQ(list[3], Entry("B.KVN", false));
    for (int i = 1; i <= count; ++i) EXPECT_EQ(list[i].size(), 20u);
}

TEST_F(DirProgTest, SubfoldersAreListedFilesOnlyWhenTheyMatch) {
    MakeFolder("SUB");
    MakeFolder("ZOO.KVN");  // a folder whose name matches the mask is listed once, as a folder
    MakeFile("X.KVN");
    MakeFile("README");
    // Fits the mask but is hidden by its leading dot, and README does not fit: neither is counted
    // below.
    MakeFile(".hidden.KVN");
    int count = -1;
    const std::vector<std::string> list = List("*.KVN", count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(list[1].substr(0, 3), std::string("..\0", 3));
    EXPECT_EQ(list[2], Entry("SUB", true));
    EXPECT_EQ(list[3], Entry("ZOO.KVN", true));
    EXPECT_EQ(list[4], Entry("X.KVN", false));
}

TEST_F(DirProgTest, TwelveCharacterNameHasItsEndMarkInPositionThirteen) {
    MakeFile("ABCDEFGH.KVN");
    int count = -1;
    const std::vector<std::string> list = List("*.KVN", count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(list[2].substr(0, 13), std::string("ABCDEFGH.KVN\0", 13));
    EXPECT_EQ(list[2].substr(13), std::string(7, ' '));
}

TEST_F(DirProgTest, MissingFolderOrNoMatchAddsNothing) {
    MakeFile("A.TXT");
    int count = -1;
    List("*.KVN", count);
    EXPECT_EQ(count, 1);  // only the parent folder
    std::vector<std::string> list(DirListCapacity + 1);
    int attribute = 16;
    ListDirectory("C:\\NO\\SUCH\\FOLDER\\*.KVN", list, attribute, count);
    EXPECT_EQ(count, 1);
}

// The list holds every entry of a large folder, folders first.
TEST_F(DirProgTest, ListHoldsEveryEntryOfALargeFolder) {
    for (int i = 0; i < 300; ++i) MakeFile("F" + std::to_string(i) + ".KVN");
    int count = -1;
    std::vector<std::string> list = List("*.KVN", count);
    int files = 0;
    for (int i = 1; i <= count; ++i) files += list[i].substr(14, 5) == "<DIR>" ? 0 : 1;
    EXPECT_EQ(files, 300);
    EXPECT_LE(count, 301);  // and ".." above them when there is a parent

    MakeFolder("BIG");
    ChangeDirectory("BIG");
    // MakeFile and MakeFolder build their paths from folder_, so it has to follow the change of
    // directory.
    folder_ += "/BIG";
    for (int i = 0; i < 260; ++i) MakeFolder("D" + std::to_string(i));
    MakeFile("A.KVN");
    MakeFile("B.KVN");
    list = List("*.KVN", count);
    EXPECT_EQ(count, 263);  // "..", 260 folders, 2 files
    // The parent is entry 1 and the 260 folders are 2 to 261, so this is the last folder before
    // the files.
    EXPECT_EQ(list[261].substr(14, 5), "<DIR>");
    EXPECT_EQ(list[262], Entry("A.KVN", false));
    EXPECT_EQ(list[263], Entry("B.KVN", false));
}

TEST_F(DirProgTest, OnlyTheDirectoryBitAloneMakesADirectory) {
    struct AttributeCase {
        uint8_t Byte20, Byte21;
        bool Directory;
    };
    // Byte 21 must equal 0x10 exactly: 0x30 has the directory bit too, but the added 0x20 makes it
    // fail. Byte 20 must be zero.
    const AttributeCase cases[] = {
        {0, 0x10, true},  {0, 0x30, false},  // with the archive bit
        {0, 0x11, false}, {0, 0x12, false}, {0, 0x14, false},
        {0, 0x20, false}, {0, 0x00, false}, {1, 0x10, false},  // byte 20 not zero
    };
    for (const AttributeCase& c : cases) {
        uint8_t record[SearchRecordSize] = {};
        record[20] = c.Byte20;
        record[21] = c.Byte21;
        EXPECT_EQ(IsDirectoryRecord(record), c.Directory) << int(c.Byte20) << " " << int(c.Byte21);
    }
}

// ---- PickFromList ----

struct PickCase {
    std::string Keys;
    int Choice;
    // Keys the selector rejects, each heard as three sounds.
    int Complaints;
};

TEST_F(DirProgTest, SelectorChoicesWith25EntriesAnd10Rows) {
    // PgDn moves window and highlight together by up to ten rows. From entry 1 it shows 11 to 20
    // and picks 11; the next can only reach 16 to 25, so the highlight, still on the first row,
    // stands on 16. With one Down first the highlight keeps the second row: 2, 12, 17, and the
    // third PgDn changes nothing.
    const PickCase cases[] = {
        {"{ENTER}", 1, 0},
        {"{END}{ENTER}", 25, 0},
        {"{END}{PGUP}{ENTER}", 15, 0},
        {"{END}{PGUP}{HOME}{ENTER}", 1, 0},
        {"{DOWN}{DOWN}{ENTER}", 3, 0},
        {"{UP}{ENTER}", 1, 0},          // no wrap at the top
        {"{END}{DOWN}{ENTER}", 25, 0},  // nor at the bottom
        {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{ENTER}", 12, 0},
        {"{PGDN}{ENTER}", 11, 0},
        {"{PGDN}{PGDN}{ENTER}", 16, 0},
        {"{DOWN}{PGDN}{PGDN}{PGDN}{ENTER}", 17, 0},
        {"{END}{UP}{ENTER}", 24, 0},
        {"{ESC}", 0, 0},
        {"{DOWN}{ESC}", 0, 0},
        {"x{F1}{INS}{ENTER}", 1, 3},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        HeadlessClearSounds();
        const Pick pick = RunPick(c.Keys, 25);
        EXPECT_EQ(pick.Status, 0);
        EXPECT_EQ(pick.Choice, c.Choice);
        EXPECT_EQ(pick.Visible, 10);
        EXPECT_EQ(static_cast<int>(HeadlessSounds().size()), 3 * c.Complaints);
    }
}

TEST_F(DirProgTest, WindowGeometryForATwelveCharacterTitle) {
    // Without keys the selector only draws itself. Ten entries, heading and separator make 12
    // rows: top = round(12 - (6 - 0.5)) = 6, a half going to the even number.
    RunPick("", 25);
    // Interior rows 6 to 17, columns 30 to 49; the frame one outside.
    EXPECT_EQ(ScreenChar(5, 29), 201);
    EXPECT_EQ(ScreenChar(5, 50), 187);
    EXPECT_EQ(ScreenChar(18, 29), 200);
    EXPECT_EQ(ScreenChar(18, 50), 188);
    EXPECT_EQ(HeadlessRow(5).substr(29, 14), "[ABCDEFGHIJKL]");
    EXPECT_EQ(ScreenChar(5, 44), 205);
    // Heading row and separator.
    EXPECT_EQ(HeadlessRow(6).substr(29, 20), "F01.KVN" + std::string(13, ' '));
    for (int column = 30; column <= 49; ++column) EXPECT_EQ(ScreenAttr(6, column), Heading);
    EXPECT_EQ(ScreenChar(7, 29), 199);
    for (int column = 30; column <= 49; ++column) EXPECT_EQ(ScreenChar(7, column), 196);
    EXPECT_EQ(ScreenChar(7, 50), 182);
    EXPECT_EQ(ScreenAttr(7, 29), Normal);
    // Rows 8 to 17 hold entries 1 to 10, the first highlighted.
    for (int k = 1; k <= 10; ++k) {
        EXPECT_EQ(HeadlessRow(7 + k).substr(29, 7), Numbered(25)[k].substr(0, 7));
        EXPECT_EQ(ScreenAttr(7 + k, 30), k == 1 ? Highlight : Normal) << k;
    }
    // The shadow band, and the status line.
    EXPECT_EQ(ScreenAttr(19, 27), 0);
    // Attribute 0 is black on black: the shadow lies left of the frame, at columns 27 and 28, and
    // on the row below it.
    EXPECT_EQ(ScreenAttr(10, 28), 0);
    EXPECT_EQ(HeadlessRow(25).substr(4, 58),
              "SELECT A FILE OR DIRECTORY USING THE ARROWS OR ESC TO QUIT");
}

TEST_F(DirProgTest, ScrollingShowsTheRightEntries) {
    struct ScrollCase {
        std::string Keys;
        int FirstShown;
        int HighlightRow;  // position 1-10 in the window
    };
    // Single steps scroll by one entry and only at the edge of the window: ten Downs from entry 1
    // reach 11, which brings 2 to 11 into view with the highlight on row 10.
    const ScrollCase cases[] = {
        {"{END}", 16, 10},
        {"{END}{PGUP}", 6, 10},
        {"{END}{PGUP}{HOME}", 1, 1},
        {"{PGDN}", 11, 1},
        {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", 2, 10},
        {"{END}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}{UP}", 15, 1},
    };
    const std::vector<std::string> entries = Numbered(25);
    for (const ScrollCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        EXPECT_EQ(RunPick(c.Keys, 25).Status, -1);
        for (int k = 1; k <= 10; ++k) {
            EXPECT_EQ(HeadlessRow(7 + k).substr(29, 7), entries[c.FirstShown + k - 1].substr(0, 7));
            EXPECT_EQ(ScreenAttr(7 + k, 35), k == c.HighlightRow ? Highlight : Normal) << k;
        }
        // The heading names the highlighted entry.
        EXPECT_EQ(HeadlessRow(6).substr(29, 7),
                  entries[c.FirstShown + c.HighlightRow - 1].substr(0, 7));
    }
}

TEST_F(DirProgTest, ThreeEntriesShrinkTheWindowAndTheCallersRowCount) {
    const Pick pick = RunPick("{DOWN}{DOWN}{DOWN}{ENTER}", 3);
    EXPECT_EQ(pick.Choice, 3);
    EXPECT_EQ(pick.Visible, 3);
    // top = round(12 - (2.5 - 0.5)) = 10: heading 10, separator 11, rows 12-14.
    EXPECT_EQ(ScreenChar(9, 29), 201);
    EXPECT_EQ(ScreenChar(15, 29), 200);
    EXPECT_EQ(HeadlessRow(14).substr(29, 7), "F03.KVN");
    EXPECT_EQ(ScreenAttr(14, 30), Highlight);
    EXPECT_EQ(ScreenAttr(12, 30), Normal);
}

TEST_F(DirProgTest, EmptyListHasOnlyHeadingAndSeparator) {
    struct EmptyCase {
        std::string Keys;
        int Choice;
    };
    // Enter gives choice 1 even though there is no entry, so the choice alone does not tell that
    // the list holds one.
    const EmptyCase cases[] = {{"{ENTER}", 1}, {"{ESC}", 0}, {"{DOWN}{UP}{ENTER}", 1}};
    for (const EmptyCase& c : cases) {
        SCOPED_TRACE(c.Keys);
        // Wipes the window of the case before, which could otherwise satisfy the checks.
        ClearScreen();
        const Pick pick = RunPick(c.Keys, 0);
        EXPECT_EQ(pick.Choice, c.Choice);
        EXPECT_EQ(pick.Visible, 0);
        // top = round(12 - 0.5) = 12: frame 11, heading 12, separator 13, frame 14.
        EXPECT_EQ(ScreenChar(11, 29), 201);
        EXPECT_EQ(HeadlessRow(12).substr(29, 20), std::string(20, ' '));
        EXPECT_EQ(ScreenChar(13, 29), 199);
        EXPECT_EQ(ScreenChar(14, 29), 200);
        for (int column = 30; column <= 49; ++column) EXPECT_EQ(ScreenChar(14, column), 205);
    }
}

TEST_F(DirProgTest, PlacementByQuadrantOrRowAndColumn) {
    struct PlaceCase {
        std::string Position;
        int Top, Left;
    };
    // 0 is the centre and 1 to 4 are the quarters clockwise from the upper left; two numbers with
    // a colon give the first row and column inside the frame. 7 and -1 are placed like 0.
    const PlaceCase cases[] = {
        {"0", 6, 30}, {"1", 2, 10},  {"2", 2, 50},     {"3", 12, 50},    {"4", 12, 10},
        {"7", 6, 30}, {"-1", 6, 30}, {"05:10", 6, 10}, {"03:40", 4, 40},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.Position);
        ClearScreen();
        RunPick("", 25, "ABCDEFGHIJKL", c.Position);
        EXPECT_EQ(ScreenChar(c.Top - 1, c.Left - 1), 201);
        EXPECT_EQ(ScreenChar(c.Top - 1, c.Left + 20), 187);
        // The interior has 12 rows from Top, so the lower frame is on Top + 12; the first entry
        // comes two rows below Top, after heading and separator.
        EXPECT_EQ(ScreenChar(c.Top + 12, c.Left - 1), 200);
        EXPECT_EQ(ScreenAttr(c.Top + 2, c.Left), Highlight);
    }
}

TEST_F(DirProgTest, TitleWidensTheWindow) {
    // The width is the title plus 3, here 33, once that exceeds the 20 columns of an entry.
    RunPick("", 25, std::string(30, 'T'));
    // width 33: left = round(40 - 16) = 24, right 56
    EXPECT_EQ(ScreenChar(5, 23), 201);
    EXPECT_EQ(ScreenChar(5, 57), 187);
    EXPECT_EQ(HeadlessRow(5).substr(23, 32), "[" + std::string(30, 'T') + "]");
}

TEST_F(DirProgTest, TitleTooLongForTheScreenShowsItsEnd) {
    const std::string pattern =
        "C:\\HOME\\SOMEBODY\\A\\VERY\\LONG\\PATH\\OF\\FOLDERS\\THAT\\GOES\\ON\\"
        "AND\\ON\\FOR\\MORE\\THAN\\EIGHTY\\CHARACTERS\\*.KVN";
    ASSERT_GT(pattern.size(), 80u);
    struct LongCase {
        std::string Position;
        int Left, Right;
    };
    // Widest windows that keep frame and shadow on the screen.
    const LongCase cases[] = {{"0", 4, 77}, {"05:30", 30, 79}, {"2", 40, 79}};
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.Position);
        ClearScreen();
        // A screen full of x makes a stray write visible.
        for (int row = 1; row <= 25; ++row) PutText(std::string(80, 'x'), row, 1, 0x07);
        const Pick pick = RunPick("{ENTER}", 25, pattern, c.Position);
        EXPECT_EQ(pick.Choice, 1);
        int top = 0;
        for (int row = 1; row <= 25 && top == 0; ++row) {
            if (ScreenChar(row, c.Left - 1) == 201) top = row + 1;
        }
        ASSERT_GT(top, 0);
        EXPECT_EQ(ScreenChar(top - 1, c.Right + 1), 187);
        const int width = c.Right - c.Left + 1;
        // The brackets and one column of frame line take 3 of the width, so widths of 74, 50 and
        // 40 keep the last 71, 47 and 37 characters.
        const std::string tail = pattern.substr(pattern.size() - (width - 3));
        EXPECT_EQ(HeadlessRow(top - 1).substr(c.Left - 1, width - 1), "[" + tail + "]");
        EXPECT_EQ(tail.substr(tail.size() - 5), "*.KVN");
        // Nothing wrapped onto the start of the next rows.
        EXPECT_EQ(ScreenChar(top, 1), c.Left - 3 <= 1 ? ' ' : 'x');
    }
}

TEST_F(DirProgTest, HighlightedEntryWithCodeZeroShowsABlank) {
    std::vector<std::string> list(DirListCapacity + 1);
    list[1] = Entry("..", true);
    list[2] = Entry("A.KVN", false);
    int visible = 10;
    int choice = -1;
    // Down and up again: the first entry has to be redrawn with the highlight after losing it.
    HeadlessKeys("{DOWN}{UP}");
    HeadlessRun([&] {
        PickFromList("C:\\*.KVN", visible, 2, list, 2, Fore, Back, HeadFore, HeadBack, "0", -1,
                     choice);
    });
    EXPECT_EQ(visible, 2);
    // top = round(12 - 1.5) = 10 (halves to even); rows 12 and 13 list the two entries.
    EXPECT_EQ(HeadlessRow(12).substr(29, 20), ".." + std::string(12, ' ') + "<DIR> ");
    // The cell holds the code 0 itself, while HeadlessRow gives a blank for it.
    EXPECT_EQ(ScreenChar(12, 32), 0);
    // Only the name goes into the heading; the folder mark is left out.
    EXPECT_EQ(HeadlessRow(10).substr(29, 20), std::string(".. ") + std::string(17, ' '));
    EXPECT_EQ(ScreenAttr(12, 30), Highlight);
    EXPECT_EQ(ScreenAttr(13, 30), Normal);
}

}  // namespace
