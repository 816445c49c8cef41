#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/error_handler.h"
#include "app/options.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/headless.h"

namespace {

// The headless folders of this program go into a folder of its own with a
// plain 8.3 name, so that their DOS aliases do not depend on what other test
// programs create in the system's temporary folder at the same time.
class PrivateTemporaryFolder : public ::testing::Environment {
  public:
    void SetUp() override {
        const char* base = std::getenv("TMPDIR");
        folder_ = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/KV" +
                  std::to_string(getpid() % 1000000);
        std::filesystem::create_directories(folder_);
        setenv("TMPDIR", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

  private:
    std::string folder_;
};

const auto* const privateFolder = ::testing::AddGlobalTestEnvironment(new PrivateTemporaryFolder);

const char* DefaultFile =
    " 15 \r\n 1 \r\n 1 \r\n 1 \r\n 7 \r\n 14 \r\n 2 \r\n 14 \r\n 2 \r\n*.KVN\r\n"
    " 0 \r\n 7 \r\n 14 \r\n-1 \r\n 0 \r\n";

std::string OptionsPath() {
    return HeadlessFolder() + "/KORVANE.OPT";
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Line n (from 1) of a CR LF file, without its line end.
std::string FileLine(const std::string& bytes, int n) {
    size_t start = 0;
    for (int i = 1; i < n; ++i) start = bytes.find("\r\n", start) + 2;
    return bytes.substr(start, bytes.find("\r\n", start) - start);
}

int CountLines(const std::string& bytes) {
    int lines = 0;
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2))
        ++lines;
    return lines;
}

class OptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        InstallErrorHandler(HandleError);
    }
    void TearDown() override { HeadlessStop(); }

    // LoadOptions from an empty headless folder (defaults), then the dialog
    // with the given keys.
    int RunDialog(const std::string& keys) {
        HeadlessRun([] { LoadOptions(); });
        HeadlessClearSounds();
        HeadlessKeys(keys);
        return HeadlessRun([] { OptionsDialog(); });
    }
};

TEST_F(OptionsTest, MissingFileGivesTwoBeepsTheMessageAndTheDefaults) {
    State.ScaleDiameter = 7;
    State.MatchType = "GAMMA";
    State.BoomDiameter = 0.05f;
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 32), "OPTIONS NOT FOUND USING DEFAULTS");
    EXPECT_EQ(State.ErrorFlag, True);
    EXPECT_EQ(WriteOptionsFile(), DefaultFile);
    EXPECT_EQ(State.MatchType, "");
    EXPECT_EQ(State.BoomDiameter, 0);
    EXPECT_EQ(State.BoomFactor, 0);
    EXPECT_FLOAT_EQ(State.ScaleDiameter, 0.001f);
}

TEST_F(OptionsTest, HomeDirIsTheStartFolderAsADosName) {
    HeadlessRun([] { LoadOptions(); });
    EXPECT_EQ(State.HomeDir.substr(0, 3), "C:\\");
    EXPECT_EQ(State.HomeDir.back(), '\\');
    EXPECT_EQ(ResolveDosName(State.HomeDir + "KORVANE.OPT"), OptionsPath());
}

TEST_F(OptionsTest, HomeFilesStayInTheStartFolderWhenItsAliasMoves) {
    HeadlessRun([] { LoadOptions(); });
    // A sibling with a name of the same beginning appears (under a DOS alias
    // scheme that hands out numbers in name order it takes the start folder's).
    const std::string parent = std::filesystem::path(HeadlessFolder()).parent_path().string();
    std::filesystem::create_directory(parent + "/korvane-aaaa");
    HeadlessKeys("{END}");
    EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), 0);
    EXPECT_EQ(ReadBytes(OptionsPath()), DefaultFile);
    EXPECT_FALSE(std::filesystem::exists(parent + "/korvane-aaaa/KORVANE.OPT"));
    std::filesystem::remove_all(parent + "/korvane-aaaa");
}

TEST_F(OptionsTest, FileIsReadItemByItem) {
    WriteBytes(OptionsPath(),
               "0\r\n7\r\n3\r\n15\r\n0\r\n12\r\n4\r\n11\r\n3\r\n*.*\r\n-1\r\n1\r\n2\r\n0\r\n");
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.ErrorFlag, False);
    EXPECT_EQ(State.MainFore, 0);
    EXPECT_EQ(State.MainBack, 7);
    EXPECT_EQ(State.MainBorder, 3);
    EXPECT_EQ(State.PopBack, 4);
    EXPECT_EQ(State.DirMask, "*.*");
    EXPECT_EQ(State.EgaGraphics, True);
    EXPECT_EQ(State.IbmPrinter, False);
}

TEST_F(OptionsTest, DamagedFileGivesDefaultsAMessageAndIsLeftAlone) {
    const char* broken[] = {
        " 15 \r\n 1 \r\n 1 \r\n",  // too short
        "15\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\nLONGMASK\r\n0\r\n7\r\n14\r\n-1\r\n",
        "15\r\n9\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n",
        "15\r\n1\r\n1\r\nRED\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n",
        // A foreground equal to its background: menu 7 on 7, main 1 on 1.
        "15\r\n1\r\n1\r\n7\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n",
        "1\r\n1\r\n1\r\n1\r\n7\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n",
    };
    for (const char* bytes : broken) {
        HeadlessStop();
        HeadlessStart();
        ResetState();
        InstallErrorHandler(HandleError);
        WriteBytes(OptionsPath(), bytes);
        EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0) << bytes;
        EXPECT_EQ(HeadlessBeepCount(), 2) << bytes;
        EXPECT_NE(HeadlessRow(25).find("KORVANE.OPT"), std::string::npos) << bytes;
        EXPECT_EQ(WriteOptionsFile(), DefaultFile) << bytes;
        EXPECT_EQ(ReadBytes(OptionsPath()), bytes) << "rewritten at start-up";
    }
}

TEST_F(OptionsTest, OptionsFileThatIsAFolderNeitherEndsTheProgramNorIsReplaced) {
    std::filesystem::create_directory(OptionsPath());
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    // The error handler's "File not found" and its two beeps, then the defaults.
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 32), "OPTIONS NOT FOUND USING DEFAULTS");
    EXPECT_EQ(WriteOptionsFile(), DefaultFile);
    // Leaving the dialog says that the options cannot be saved, and waits for a key.
    HeadlessClearSounds();
    HeadlessKeys("{END}");
    EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    const std::string message = " KORVANE.OPT CANNOT BE WRITTEN - OPTIONS NOT SAVED ";
    EXPECT_EQ(HeadlessRow(25).substr(4, message.size()), message);
    HeadlessKeys("{END}x");
    EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), 0);
    EXPECT_TRUE(std::filesystem::is_directory(OptionsPath()));
}

TEST_F(OptionsTest, EndAtOnceWritesTheFifteenDefaultLines) {
    EXPECT_EQ(RunDialog("{END}"), 0);
    const std::string bytes = ReadBytes(OptionsPath());
    EXPECT_EQ(CountLines(bytes), 15);
    EXPECT_EQ(bytes, DefaultFile);
}

TEST_F(OptionsTest, DialogShowsTheWindowAndTheList) {
    RunDialog("");
    EXPECT_NE(HeadlessRow(2).find("[KORVANE OPTIONS]"), std::string::npos);
    EXPECT_EQ(HeadlessRow(5).substr(21, 33), "MAIN FOREGROUND COLOUR (0-15): 15");
    EXPECT_EQ(HeadlessRow(14).substr(21, 36), "DIRECTORY FILE MASK          : *.KVN");
    EXPECT_EQ(HeadlessRow(15).substr(21, 32), "GRAPHICS DISPLAY(E=EGA,C=CGA): C");
    EXPECT_EQ(HeadlessRow(18).substr(21, 32), "PRINTER  (E=EPSON OR I=IBM)  : I");
    EXPECT_EQ(HeadlessRow(19).substr(21, 32), "MODEL(I=INDUCED EMF,M=MOMENT): I");
    EXPECT_EQ(HeadlessRow(21).substr(21, 33), "AXIS AND PLOT ONLY VALID WITH EGA");
    const std::string hint = " SELECT USING ARROWS OR HIT END TO QUIT AND SAVE ";
    EXPECT_EQ(HeadlessRow(25).substr(4, hint.size()), hint);
    // The first field has the keyboard.
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(CursorColumn(), 22 + 31);
}

TEST_F(OptionsTest, UpOnTheFirstItemGoesToTheModelAndEnterThereBack) {
    RunDialog("{UP}");
    EXPECT_EQ(CursorRow(), 19);
    RunDialog("{UP}{ENTER}");
    EXPECT_EQ(CursorRow(), 5);
    RunDialog("{LEFT}{LEFT}");
    EXPECT_EQ(CursorRow(), 18);
}

TEST_F(OptionsTest, EscAndHomeStayOnTheItem) {
    RunDialog("{DOWN}{ESC}{HOME}");
    EXPECT_EQ(CursorRow(), 6);
}

TEST_F(OptionsTest, GraphicsLetterInEitherCase) {
    const std::string tenDown = "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}";
    EXPECT_EQ(RunDialog(tenDown + "e{END}"), 0);
    EXPECT_EQ(State.EgaGraphics, True);
    EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 11), "-1 ");
    EXPECT_EQ(RunDialog(tenDown + "E{UP}c{END}"), 0);
    EXPECT_EQ(State.EgaGraphics, False);
}

TEST_F(OptionsTest, PrinterLetterInEitherCase) {
    EXPECT_EQ(RunDialog("{UP}{UP}e{END}"), 0);
    EXPECT_EQ(State.IbmPrinter, False);
    EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 14), " 0 ");
    EXPECT_EQ(RunDialog("{UP}{UP}i{END}"), 0);
    EXPECT_EQ(State.IbmPrinter, True);
}

TEST_F(OptionsTest, WrongLetterIsRefusedAndTheFieldOpensAgain) {
    const std::string tenDown = "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}";
    EXPECT_EQ(RunDialog(tenDown + "X"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 24), " ILEGAL VALUE TRY AGAIN ");
    EXPECT_EQ(CursorRow(), 15);
    EXPECT_EQ(State.EgaGraphics, False);
    EXPECT_EQ(RunDialog(tenDown + "X{END}"), 0);
    EXPECT_EQ(State.EgaGraphics, False);
    EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 11), " 0 ");
}

TEST_F(OptionsTest, OutOfRangeColourIsRefused) {
    EXPECT_EQ(RunDialog("16"), -1);
    EXPECT_EQ(HeadlessRow(25).substr(4, 24), " ILEGAL VALUE TRY AGAIN ");
    EXPECT_EQ(CursorRow(), 5);
    EXPECT_EQ(State.MainFore, 15);
    EXPECT_EQ(RunDialog("{DOWN}8"), -1);
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_EQ(State.MainBack, 1);
}

// A foreground equal to its background is refused in each pair; the field
// opens again with its old value. Defaults: main 15/1, menu 1/7, pop 14/2,
// pop heading 14/2.
TEST_F(OptionsTest, EqualForegroundAndBackgroundAreRefused) {
    struct Case {
        const char* Keys;
        int Row;  // the field that opens again
    };
    const Case cases[] = {
        {"1{ENTER}", 5},
        {"7{ENTER}7", 6},
        {"{DOWN}{DOWN}{DOWN}7{ENTER}", 8},
        {"{DOWN}{DOWN}{DOWN}{DOWN}1", 9},
        {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}2{ENTER}", 10},
        {"{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}02", 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunDialog(c.Keys), -1) << c.Keys;
        EXPECT_EQ(HeadlessRow(25).substr(4, 24), " ILEGAL VALUE TRY AGAIN ") << c.Keys;
        EXPECT_EQ(HeadlessBeepCount(), 2) << c.Keys;
        EXPECT_EQ(CursorRow(), c.Row) << c.Keys;
    }
    EXPECT_EQ(RunDialog("1{END}{END}"), 0);  // refused, then End on the field again
    EXPECT_EQ(State.MainFore, 15);
    EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 1), " 15 ");
    // The pair may change once the other colour has moved away.
    EXPECT_EQ(RunDialog("{DOWN}7{UP}{UP}1{END}"), 0);
    EXPECT_EQ(State.MainFore, 1);
    EXPECT_EQ(State.MainBack, 7);
}

TEST_F(OptionsTest, PopColoursChangeOnlyAfterTheDialog) {
    const int oldWindow = 2 * 16 + 14;
    // Items 5 and 6 (each ends when filled): pop foreground 12, pop background
    // 4; then item 7 has the keyboard.
    EXPECT_EQ(RunDialog("{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}124"), -1);
    EXPECT_EQ(State.PopFore, 14);
    EXPECT_EQ(State.PopBack, 2);
    EXPECT_EQ(ScreenAttr(2, 19), oldWindow);   // frame corner
    EXPECT_EQ(ScreenAttr(10, 22), oldWindow);  // the list keeps the old colours
    EXPECT_EQ(ScreenAttr(12, 22), oldWindow);  // the open field's prompt too
    EXPECT_EQ(CursorRow(), 12);

    EXPECT_EQ(RunDialog("{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}124{END}"), 0);
    EXPECT_EQ(State.PopFore, 12);
    EXPECT_EQ(State.PopBack, 4);
    const std::string bytes = ReadBytes(OptionsPath());
    EXPECT_EQ(FileLine(bytes, 6), " 12 ");
    EXPECT_EQ(FileLine(bytes, 7), " 4 ");

    // The next window uses the new colours.
    HeadlessKeys("");
    HeadlessRun([] { OptionsDialog(); });
    EXPECT_EQ(ScreenAttr(2, 19), 4 * 16 + 12);
}

TEST_F(OptionsTest, MaskIsEdited) {
    EXPECT_EQ(RunDialog("{UP}{UP}{UP}{UP}{UP}{UP}*.TXT{END}"), 0);
    EXPECT_EQ(State.DirMask, "*.TXT");
    EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 10), "*.TXT");
}

// A mask the options file cannot hold is refused, so that the next start
// reads the same options back instead of finding the file damaged.
TEST_F(OptionsTest, MaskTheFileCannotHoldIsRefused) {
    EXPECT_EQ(RunDialog("3{ENTER}{UP}{UP}{UP}{UP}{UP}{UP}{UP}a\"b,c"), -1);
    EXPECT_EQ(HeadlessRow(25).substr(4, 24), " ILEGAL VALUE TRY AGAIN ");
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(CursorRow(), 14);
    EXPECT_EQ(State.DirMask, "*.KVN");
    EXPECT_EQ(RunDialog("3{ENTER}{UP}{UP}{UP}{UP}{UP}{UP}{UP}a\"b,c{END}"), 0);
    ResetState();
    HeadlessClearSounds();
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.DirMask, "*.KVN");
    EXPECT_EQ(State.MainFore, 3);
}

TEST_F(OptionsTest, BlankMaskIsKeptAcrossARestart) {
    // Two blanks typed over the mask, and the main foreground changed.
    EXPECT_EQ(RunDialog("3{ENTER}{UP}{UP}{UP}{UP}{UP}{UP}{UP}  {END}"), 0);
    EXPECT_EQ(State.DirMask, "  ");
    ResetState();
    HeadlessClearSounds();
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.DirMask, "  ");
    EXPECT_EQ(State.MainFore, 3);
}

TEST_F(OptionsTest, WrittenFileIsReadAtTheNextStart) {
    EXPECT_EQ(RunDialog("3{ENTER}{UP}{UP}m{UP}{UP}e{END}"), 0);
    ResetState();
    HeadlessClearSounds();
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.MainFore, 3);
    EXPECT_EQ(State.IbmPrinter, False);
    EXPECT_EQ(State.Model, EngineModel::MomentMethod);
}

// An options file written before the model was an option (14 lines) reads
// without a complaint and selects the induced-EMF model; the next save adds
// the model's line.
TEST_F(OptionsTest, FileWithoutTheModelSelectsTheInducedEmfModel) {
    const std::string old = std::string(DefaultFile).substr(0, std::string(DefaultFile).size() - 5);
    ASSERT_EQ(CountLines(old), 14);
    WriteBytes(OptionsPath(), old);
    State.Model = EngineModel::MomentMethod;
    EXPECT_EQ(HeadlessRun([] { LoadOptions(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.ErrorFlag, False);
    EXPECT_EQ(State.Model, EngineModel::InducedEmf);
    HeadlessKeys("{END}");
    EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), 0);
    EXPECT_EQ(ReadBytes(OptionsPath()), DefaultFile);
}

// Put results and a match in memory, as an evaluation and a match leave them.
void PutResultsAndMatch() {
    State.Design.Frequency = 144;
    State.Design.ElementCount = 2;
    State.Design.ElementLength[1] = 1.04f;
    State.Design.ElementLength[2] = 0.98f;
    State.Design.ElementSpacing[2] = 0.4f;
    State.Design.ElementDiameter[1] = State.Design.ElementDiameter[2] = 0.006f;
    State.Results = {7.1f, 12.5f, 30.2f, -4.5f, EngineModel::InducedEmf};
    State.MatchType = "GAMMA";
}

// The model field takes I or M in either case. A change of model makes the
// results and the match in memory stale: they are cleared (the main display
// shows none after the window), while typing the model already chosen keeps
// them. A letter that is not a model is refused and changes nothing.
TEST_F(OptionsTest, ModelLetterChangesTheModelAndClearsStaleResults) {
    struct Case {
        const char* Keys;
        EngineModel Before;
        EngineModel After;
        bool Cleared;
    };
    const Case cases[] = {
        {"{UP}m{END}", EngineModel::InducedEmf, EngineModel::MomentMethod, true},
        {"{UP}M{END}", EngineModel::InducedEmf, EngineModel::MomentMethod, true},
        {"{UP}i{END}", EngineModel::MomentMethod, EngineModel::InducedEmf, true},
        {"{UP}I{END}", EngineModel::InducedEmf, EngineModel::InducedEmf, false},
        {"{UP}m{UP}m{END}", EngineModel::MomentMethod, EngineModel::MomentMethod, false},
    };
    for (const Case& c : cases) {
        HeadlessRun([] { LoadOptions(); });
        State.Model = c.Before;
        PutResultsAndMatch();
        State.Results.Model = c.Before;
        HeadlessKeys(c.Keys);
        EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), 0) << c.Keys;
        EXPECT_EQ(State.Model, c.After) << c.Keys;
        EXPECT_EQ(FileLine(ReadBytes(OptionsPath()), 15),
                  c.After == EngineModel::MomentMethod ? " 1 " : " 0 ")
            << c.Keys;
        for (float result : {State.Results.Gain, State.Results.FrontToBack, State.Results.ZinReal,
                             State.Results.ZinImag}) {
            EXPECT_EQ(result == 0, c.Cleared) << c.Keys;
        }
        EXPECT_EQ(State.MatchType.empty(), c.Cleared) << c.Keys;
        // The main display drawn as the window ends shows results only when kept.
        EXPECT_EQ(HeadlessRow(5).find("GAIN:") != std::string::npos, !c.Cleared) << c.Keys;
        EXPECT_EQ(HeadlessRow(6).find("MODEL:") != std::string::npos, !c.Cleared) << c.Keys;
    }
}

TEST_F(OptionsTest, WrongModelLetterIsRefusedAndTheFieldOpensAgain) {
    HeadlessRun([] { LoadOptions(); });
    PutResultsAndMatch();
    HeadlessClearSounds();
    HeadlessKeys("{UP}E");
    EXPECT_EQ(HeadlessRun([] { OptionsDialog(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 24), " ILEGAL VALUE TRY AGAIN ");
    EXPECT_EQ(CursorRow(), 19);
    EXPECT_EQ(State.Model, EngineModel::InducedEmf);
    EXPECT_EQ(State.Results.Gain, 7.1f);
    EXPECT_EQ(State.MatchType, "GAMMA");
}

}  // namespace
