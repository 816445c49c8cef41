/*
 * Drives the menu program on a headless console: a test queues keys, runs the program until it
 * returns or waits with no key left, then reads the screen rows, colours, beeps and the global
 * State. The bar tables hold the expected layouts, and ExpectBar compares one of them with rows 24
 * and 25, so a menu test is largely a key string and the bar it must end on. A full run that finds
 * no options file beeps twice, and the expected beep counts include those two. State outlives a
 * test, so both fixtures reset it during set-up. The second fixture starts from a reference design
 * and tests the calculation, called directly or through the menu.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/error_handler.h"
#include "app/menus.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "tests/reference_design.h"
#include "tests/support/headless.h"

namespace {

// Column is the 1-based screen column of the first letter, as ScreenAttr takes it; ExpectBar
// subtracts 1 to index the row string.
struct BarItem {
    const char* Name;
    int Column;
};

// One expected menu bar. Keys is both the path that opens it and its identity: tests find a parent
// bar by comparing Keys, so "C" is the parent of "CA". FirstDescription is the text on row 25
// while the first item is highlighted.
struct Bar {
    const char* Keys;  // from the main bar
    std::vector<BarItem> Items;
    const char* FirstDescription;
};

const Bar MainBar = {"",
                     {{"File", 5},
                      {"Edit", 14},
                      {"Calculate", 23},
                      {"Toolbox", 37},
                      {"Help", 49},
                      {"Options", 58},
                      {"Quit", 70}},
                     "Open, Save, or Print a file"};

// Some tests pick bars by position (0 is File, 1 Calculate, 3 Toolbox), so a new bar belongs at
// the end unless those indexes change too. Each two-letter bar needs its one-letter parent in the
// table, since the tests look the parent up here.
const Bar SubBars[] = {
    {"F",
     {{"Open", 5},
      {"Save", 14},
      {"Create", 23},
      {"Dos", 34},
      {"Help", 42},
      {"Print", 51},
      {"Main", 61}},
     "Open a file"},
    {"C",
     {{"Basic", 5},
      {"Pattern", 15},
      {"Sweep", 27},
      {"Overall", 37},
      {"Auto", 49},
      {"Linear", 58},
      {"Main", 69}},
     "Do a basic single calculation on current data"},
    {"CA",
     {{"Gain", 5}, {"Front", 14}, {"Sidelobes", 24}, {"Resonate", 38}, {"Up", 51}},
     "Maximize forward gain"},
    {"T",
     {{"Match", 5}, {"Scale", 15}, {"Effective", 25}, {"Boom", 39}, {"Up", 48}},
     "Match the design, Gamma, Tee, etc."},
    {"TM", {{"Gamma", 5}, {"Tee", 14}, {"Folded", 21}, {"Up", 31}}, "Gamma match"},
    {"TE",
     {{"Rectangular", 5}, {"Lshapes", 21}, {"Folded", 33}, {"Up", 44}},
     "Calculate the effective circular diam. for rectangular elements"},
};

// A screen attribute is background * 16 + foreground. The default menu has foreground 1 on
// background 7, which gives 113; the highlighted item swaps the two and gives 23.
int MenuAttr() {
    return 7 * 16 + 1;
}
int HighlightAttr() {
    return 1 * 16 + 7;
}

// Checks that rows 24 and 25 show this bar with its first item highlighted.
void ExpectBar(const Bar& bar, const std::string& context) {
    // Copied once, before the loop, so all names are compared with the same picture of the row.
    const std::string row = HeadlessRow(24);
    for (size_t i = 0; i < bar.Items.size(); ++i) {
        const BarItem& item = bar.Items[i];
        const std::string name = item.Name;
        EXPECT_EQ(row.substr(item.Column - 1, name.size()), name) << context << " " << name;
        // Only the attribute of the first letter is read. Item 0 must be highlighted and the
        // others plain, so the check also fails when the highlight was left on another item.
        EXPECT_EQ(ScreenAttr(24, item.Column), i == 0 ? HighlightAttr() : MenuAttr())
            << context << " " << name;
    }
    const std::string description = bar.FirstDescription;
    // Descriptions start in column 5, hence offset 4. Only the length of the expected text is
    // compared; EveryItemShowsItsDescription checks that the rest of the row is blank.
    EXPECT_EQ(HeadlessRow(25).substr(4, description.size()), description) << context;
}

// Puts a file where the program under test looks for it. Binary mode keeps the \r\n line ends as
// given, and the temporary stream closes at the end of the statement, so the bytes are on disk
// before the program runs.
void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(HeadlessFolder() + "/" + name, std::ios::binary) << bytes;
}

class MenusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
    }
    void TearDown() override { HeadlessStop(); }

    // A fresh run of the program; sounds are counted from its start.
    int Run(const std::string& keys) {
        // Clearing here makes a beep count cover the latest Run alone, even when a test calls Run
        // many times. The options file is not removed, so one written by an earlier run is found
        // by the next.
        HeadlessClearSounds();
        HeadlessKeys(keys);
        // The result is -1 when the keys are used up and the program waits for another, and 0 when
        // it returns by itself. Most tests therefore expect -1, and 0 marks a confirmed quit.
        return HeadlessRun([] { RunKorvane(); });
    }
};

TEST_F(MenusTest, StartUpWithoutOptionsFile) {
    EXPECT_EQ(HeadlessRun([] { StartUp(); }), 0);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    EXPECT_EQ(HeadlessRow(25).substr(4, 32), "OPTIONS NOT FOUND USING DEFAULTS");
    // The text WriteOptionsFile returns serves as a fingerprint of the options. ResetState comes
    // between the two so that the later match is the work of StartUp and not of this call.
    SetDefaultOptions();
    const std::string defaults = WriteOptionsFile();
    ResetState();
    EXPECT_EQ(HeadlessRun([] { StartUp(); }), 0);
    EXPECT_EQ(WriteOptionsFile(), defaults);
    EXPECT_EQ(State.FileName, "NONE");
    EXPECT_EQ(State.Design.Title, "NONE");
    EXPECT_FALSE(DesignPresent());
}

TEST_F(MenusTest, StartsAndShowsTheMainBar) {
    EXPECT_EQ(Run(""), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    ExpectBar(MainBar, "main");
    EXPECT_EQ(HeadlessRow(1).substr(0, 21), " KORVANE  version 4.1");
    // A background has room for 0 to 7 only, so the bright foreground 15 loses 8 when it becomes
    // the background: 7 * 16 + 1 = 113.
    EXPECT_EQ(ScreenAttr(1, 1), (15 - 8) * 16 + 1);  // banner: main colours swapped
    EXPECT_EQ(ScreenAttr(3, 2), 1 * 16 + 15);
}

// korvane FILE: the program starts with the file opened, or, when it cannot be
// read, with no design and the main bar, as after any refused Open.
TEST_F(MenusTest, StartsWithADesignFileOpened) {
    // The second line becomes the title and the tenth, " 3 ", the element count, followed by one
    // line for each of the three elements.
    const std::string design =
        "QZ5ORB KORVANE FILE\r\n3 EL REFERENCE\r\n12-20-2026\r\nNONE\r\nNONE\r\n"
        " 7.54 \r\n 23.5 \r\n 34.4 \r\n-16.3 \r\n 3 \r\n"
        " 1.04 0 .006 \r\n .98 .4 .006 \r\n .92 .7 .006 \r\n 144 \r\n";
    WriteFile("GOOD.KVN", design);
    WriteFile("NOTES.KVN", "Shopping list\r\n");
    struct Case {
        const char* File;
        int Elements;
    } cases[] = {{"GOOD.KVN", 3}, {"NOTES.KVN", 0}, {"MISSING.KVN", 0}};
    for (const Case& c : cases) {
        // Without this reset the design loaded by the first case could still be in State when the
        // next two expect none.
        ResetState();
        // The program is given the DOS form of the name, and that same form must turn up in
        // State.FileName and on row 3.
        const std::string name = DosNameOfLinuxPath(c.File);
        HeadlessKeys("");
        EXPECT_EQ(HeadlessRun([&] { RunKorvane(name); }), -1) << c.File;
        ExpectBar(MainBar, c.File);
        EXPECT_EQ(State.Design.ElementCount, c.Elements) << c.File;
        EXPECT_EQ(DesignPresent(), c.Elements > 0) << c.File;
        if (c.Elements > 0) {
            EXPECT_EQ(State.FileName, name);
            EXPECT_EQ(State.Design.Title, "3 EL REFERENCE");
            EXPECT_NE(HeadlessRow(3).find("FILE: " + name), std::string::npos);
        } else {
            EXPECT_EQ(State.FileName, "NONE");
            EXPECT_GE(HeadlessBeepCount(), 4) << c.File;  // options missing, then the file
        }
        // This loop calls HeadlessRun directly, which does not clear the sounds as Run does, so
        // each case has to clear them for the next one.
        HeadlessClearSounds();
    }
}

TEST_F(MenusTest, DamagedOptionsFileStillStarts) {
    // The file breaks off after three values. It is treated like a missing one, with two beeps and
    // the default colours, so ExpectBar can be used unchanged.
    WriteFile("KORVANE.OPT", " 15 \r\n 1 \r\n 99 \r\n");
    EXPECT_EQ(Run(""), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    ExpectBar(MainBar, "damaged options");
    EXPECT_EQ(State.MainBack, 1);
    EXPECT_EQ(State.MenuBack, 7);
    // B is refused for want of a design and returns to the Calculate bar; Esc then goes up to the
    // main bar.
    EXPECT_EQ(Run("CB{ESC}"), -1);  // the program goes on working
    ExpectBar(MainBar, "after a command");
}

TEST_F(MenusTest, SavedOptionsColourTheMenus) {
    // The fourth and fifth values are the menu foreground 4 and background 3. Edit in column 14 is
    // plain, 3 * 16 + 4 = 52, and File in column 5 is highlighted, 4 * 16 + 3 = 67. A readable
    // file also means no beeps at the start.
    WriteFile("KORVANE.OPT",
              "15\r\n1\r\n1\r\n4\r\n3\r\n14\r\n2\r\n14\r\n2\r\n*.KVN\r\n0\r\n7\r\n14\r\n-1\r\n");
    EXPECT_EQ(Run(""), -1);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(ScreenAttr(24, 14), 3 * 16 + 4);
    EXPECT_EQ(ScreenAttr(24, 5), 4 * 16 + 3);
}

TEST_F(MenusTest, EachSubMenuOpensWithItsHotKeyAndEscLeavesIt) {
    for (const Bar& bar : SubBars) {
        const std::string keys = bar.Keys;
        EXPECT_EQ(Run(keys), -1) << keys;
        ExpectBar(bar, keys);
        // Esc goes one level up.
        EXPECT_EQ(Run(keys + "{ESC}"), -1) << keys;
        if (keys.size() == 1) {
            ExpectBar(MainBar, keys + " Esc");
        } else {
            // The parent of a two-letter bar is the one whose Keys equal the first letter: "TM"
            // and "TE" both go back to "T".
            for (const Bar& parent : SubBars) {
                if (keys.substr(0, 1) == parent.Keys) ExpectBar(parent, keys + " Esc");
            }
        }
        EXPECT_EQ(HeadlessBeepCount(), 2) << keys;  // only those of the missing options
    }
}

TEST_F(MenusTest, EveryItemShowsItsDescription) {
    struct Descriptions {
        const char* Keys;  // opens the bar from the main bar
        std::vector<std::string> Texts;
    };
    const Descriptions bars[] = {
        {"",
         {"Open, Save, or Print a file", "Change some values",
          "Do some calculations on the current data", "Matching, Effective diameters etc.",
          "Information about KORVANE", "Set screen colours etc.", "Exit KORVANE"}},
        {"F",
         {"Open a file", "Save as current file", "Save as a new file",
          "Shell out to DOS and return with EXIT", "Information about KORVANE ",
          "Print the current data to the standard PRN: device", "Return to main menu level"}},
        {"C",
         {"Do a basic single calculation on current data", "Produce a Polar Pattern Plot",
          "Get results over a range of frequencies",
          "Similar to swept but allowing for match effects", "Maximize gain, F/B, etc.",
          "Linear plot of side-lobes", "Return to main menu level"}},
        {"CA",
         {"Maximize forward gain", "Maximize front to back ratio", "Minimize the largest side-lobe",
          "Resonate driven element", "Return to previous level"}},
        {"T",
         {"Match the design, Gamma, Tee, etc.",
          "Do a quick scale to a new frequency or element diam.",
          "Calculate an effective diameter for non circular elements.",
          "Estimate boom correction factor.", "Return to previous level"}},
        {"TM", {"Gamma match", "Tee match", "Folded dipole", "Return to previous level"}},
        {"TE",
         {"Calculate the effective circular diam. for rectangular elements",
          "Calculate the effective circular diam. for 'L' shaped elements",
          "Calculate the effective circular diam. for Folded Dipole elements",
          "Return to previous level"}},
    };
    for (const Descriptions& bar : bars) {
        // Keys grow by one {RIGHT} per text while each Run starts again from the main bar, so the
        // third text of "C" is reached with "C{RIGHT}{RIGHT}".
        std::string keys = bar.Keys;
        for (const std::string& text : bar.Texts) {
            EXPECT_EQ(Run(keys), -1) << keys;
            // The rest of row 25 is blank: no trace of a longer description.
            const std::string expected = "    " + text + std::string(76 - text.size(), ' ');
            EXPECT_EQ(HeadlessRow(25), expected) << keys;
            keys += "{RIGHT}";
        }
    }
}

TEST_F(MenusTest, LowerCaseHotKeysAndEnterWork) {
    EXPECT_EQ(Run("c"), -1);
    ExpectBar(SubBars[1], "c");
    // Two steps right from File pass Edit and reach Calculate, so Enter must open the same bar as
    // its hot key.
    EXPECT_EQ(Run("{RIGHT}{RIGHT}{ENTER}"), -1);
    ExpectBar(SubBars[1], "Enter on Calculate");
    EXPECT_EQ(Run("ta"), -1);  // "a" is no hot key of the Toolbox bar
    // Two beeps come from the missing options file and two from the refused "a"; the Toolbox bar
    // stays as it was.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    ExpectBar(SubBars[3], "ta");
}

TEST_F(MenusTest, ReopenedSubMenuStartsAtItsFirstItem) {
    for (const Bar& bar : SubBars) {
        const std::string keys = bar.Keys;
        // Esc goes up one level, so the last letter alone reopens the bar: "CA" becomes
        // "CA{RIGHT}{RIGHT}{ESC}A". The highlight must not still be on the third item.
        EXPECT_EQ(Run(keys + "{RIGHT}{RIGHT}{ESC}" + keys.substr(keys.size() - 1)), -1) << keys;
        ExpectBar(bar, keys + " reopened");
    }
}

TEST_F(MenusTest, LastItemLeavesEachSubMenu) {
    // Each pair is the keys typed and the Keys of the bar they must lead back to, with "" for the
    // main bar. Any other second entry has to be in SubBars, as the check is made only on a match.
    const char* cases[][2] = {{"FM", ""},   {"CM", ""},   {"TU", ""},
                              {"CAU", "C"}, {"TMU", "T"}, {"TEU", "T"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c[0]), -1) << c[0];
        if (std::string(c[1]).empty()) {
            ExpectBar(MainBar, c[0]);
        } else {
            for (const Bar& parent : SubBars)
                if (std::string(c[1]) == parent.Keys) ExpectBar(parent, c[0]);
        }
    }
}

// Every command that needs a design does nothing without one: its menu comes
// back with its first item highlighted.
// Every command that needs a design says so, with two beeps and the message
// held, and comes back to its menu; the boom tool needs none and runs.
TEST_F(MenusTest, CommandsWithoutADesignComeBackToTheirMenu) {
    const char* cases[][2] = {{"CB", "C"},   {"CP", "C"},   {"CS", "C"},   {"CO", "C"},
                              {"CL", "C"},   {"CAG", "CA"}, {"CAF", "CA"}, {"CAS", "CA"},
                              {"CAR", "CA"}, {"TS", "T"},   {"TMG", "TM"}, {"TMT", "TM"},
                              {"TMF", "TM"}};
    // How long a start and a menu take without any refusal.
    long long waited = HeadlessWaitedMilliseconds();
    EXPECT_EQ(Run("C"), -1);
    // The waiting time is a running total that Run does not reset, so tests work with differences.
    // This start already includes the wait for the missing options message.
    const long long plainStart = HeadlessWaitedMilliseconds() - waited;
    for (const auto& c : cases) {
        waited = HeadlessWaitedMilliseconds();
        EXPECT_EQ(Run(c[0]), -1) << c[0];
        EXPECT_EQ(HeadlessKeysLeft(), 0) << c[0];
        // After the two of the missing options file.
        EXPECT_EQ(HeadlessBeepCount(), 4) << c[0];
        // At least 1500 ms beyond a plain start shows that the refusal stayed readable before the
        // menu was drawn again.
        EXPECT_GE(HeadlessWaitedMilliseconds() - waited - plainStart, 1500) << c[0];
        for (const Bar& bar : SubBars)
            if (std::string(c[1]) == bar.Keys) ExpectBar(bar, c[0]);
    }
    // The boom tool is the counterexample: it must open its own screen although no design is
    // present.
    EXPECT_EQ(Run("TB"), -1);
    EXPECT_NE(HeadlessRow(9).find("CONDUCTING BOOM CORRECTION"), std::string::npos);
}

TEST_F(MenusTest, NoDesignIsRefusedOnTheStatusLine) {
    bool refused = false;
    // Called outside the menus, so no options message is involved and the two beeps counted below
    // belong to the refusal alone.
    EXPECT_EQ(HeadlessRun([&] { refused = RefusedWithoutDesign(); }), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(HeadlessRow(25).substr(4, std::string(NoDesignMessage).size()), NoDesignMessage);
    EXPECT_EQ(HeadlessBeepCount(), 2);
    // A design of one element without a length yet is no design either.
    State.Design.ElementCount = 1;
    EXPECT_EQ(HeadlessRun([&] { refused = RefusedWithoutDesign(); }), 0);
    EXPECT_TRUE(refused);
    // The two refusals above have beeped, so the count must restart before the accepted design can
    // be shown to be silent.
    HeadlessClearSounds();
    PutReferenceDesign();
    EXPECT_EQ(HeadlessRun([&] { refused = RefusedWithoutDesign(); }), 0);
    EXPECT_FALSE(refused);
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(MenusTest, CommandsRunAndComeBackToTheirMenu) {
    struct Case {
        const char* Keys;
        const Bar* Back;
        // Printing and saving without a design are silent, while calculating gives two beeps. Help
        // gives four, two from the error handler and two from the viewer, so its total is 2 + 4 =
        // 6.
        int Beeps;  // after the two of the missing options file
    };
    const Case cases[] = {
        {"E{END}", &MainBar, 0},      // the editor
        {"FO{ESC}", &SubBars[0], 0},  // the file picker, cancelled
        {"FS", &SubBars[0], 0},       // no design: nothing to save
        {"FP", &SubBars[0], 0},       // no design: nothing to print
        {"FH", &SubBars[0], 4},       // no help file here
        {"CB", &SubBars[1], 2},       // no design: nothing to calculate, and why
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.Keys), -1) << c.Keys;
        EXPECT_EQ(HeadlessKeysLeft(), 0) << c.Keys;
        EXPECT_EQ(HeadlessBeepCount(), 2 + c.Beeps) << c.Keys;
        ExpectBar(*c.Back, c.Keys);
    }
    // Nothing may have reached the printer in any of the runs, FP included.
    EXPECT_TRUE(HeadlessPrinterBytes().empty());
}

TEST_F(MenusTest, QuitQuestion) {
    EXPECT_EQ(Run("{ESC}"), -1);
    EXPECT_EQ(HeadlessRow(25).substr(0, 38), "     Do you really want to quit (Y/N) ");
    // Neither Enter nor "x" answers the question, so it stays on row 25 and the program goes on
    // waiting.
    EXPECT_EQ(Run("Q{ENTER}x"), -1);
    EXPECT_EQ(HeadlessRow(25).substr(0, 38), "     Do you really want to quit (Y/N) ");
    EXPECT_EQ(Run("{ESC}N"), -1);
    ExpectBar(MainBar, "after N");
    // The bar is drawn afresh after "n": the highlight is back on File although Edit was selected
    // before Esc. Small letters are accepted as answers too.
    EXPECT_EQ(Run("{RIGHT}{ESC}n"), -1);
    ExpectBar(MainBar, "first item again");
    EXPECT_EQ(Run("{ESC}Y"), 0);
    // Quitting leaves all 25 rows blank over the full 80 columns.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(HeadlessRow(row), std::string(80, ' ')) << row;
    EXPECT_EQ(Run("Qy"), 0);
}

// A design changed in the editor and not saved: Quit and Open say so first.
TEST_F(MenusTest, UnsavedChangesAreNamedByQuitAndOpen) {
    struct Case {
        const char* Keys;
        const char* Row25;  // the start of row 25 while the program waits
    };
    // In the editor "A" goes into the title and {END} leaves it. Opening and leaving the editor
    // without typing does not count as a change, so the second case gets the plain question; N in
    // the last case returns to the File bar.
    const Case cases[] = {
        {"{ESC}", "     Do you really want to quit (Y/N) "},
        {"E{END}{ESC}", "     Do you really want to quit (Y/N) "},
        {"EA{END}{ESC}", "     DESIGN NOT SAVED - Do you really want to quit (Y/N) "},
        {"EA{END}FO", "     DESIGN NOT SAVED - OPEN ANOTHER (Y/N) "},
        {"EA{END}FON", "    Open a file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.Keys), -1) << c.Keys;
        const std::string expected = c.Row25;
        EXPECT_EQ(HeadlessRow(25).substr(0, expected.size()), expected) << c.Keys;
    }
    // Y goes on to the picker; without changes the picker comes at once.
    for (const char* keys : {"EA{END}FOY", "FO"}) {
        EXPECT_EQ(Run(keys), -1) << keys;
        // Answering Y does not yet discard the changed design: its title is still "A" while the
        // picker waits. The second run expects "NONE" with no reset in between, so a new run has
        // to start with an empty design.
        EXPECT_EQ(State.Design.Title, std::string(keys[0] == 'E' ? "A" : "NONE")) << keys;
        bool pickerShown = false;
        // The picker is recognised by its file pattern anywhere above the two menu rows.
        for (int row = 1; row <= 23; ++row) {
            if (HeadlessRow(row).find("*.KVN") != std::string::npos) pickerShown = true;
        }
        EXPECT_TRUE(pickerShown) << keys;
    }
    EXPECT_EQ(Run("EA{END}{ESC}Y"), 0);
}

// Alt+F as a terminal sends it (Esc and "f" in one read) is a key the main
// bar does not take: two beeps, no quit question, no F lost into a command.
TEST_F(MenusTest, AltLetterIsRefusedNotTakenForEsc) {
    HeadlessClearSounds();
    HeadlessKeys("");
    // The raw bytes go in through KeyboardFeed because the order and grouping of the bytes is what
    // is tested. The literal is split because "f" is a hex digit and would otherwise become part
    // of the \x escape.
    KeyboardFeed(
        "\x1b"
        "f");
    EXPECT_EQ(HeadlessRun([] { RunKorvane(); }), -1);
    EXPECT_EQ(HeadlessBeepCount(), 4);  // the options file missing, then Alt+F
    // Had Esc been taken by itself, the quit question would stand on row 25; had "f" been taken,
    // the File bar would show.
    ExpectBar(MainBar, "after Alt+F");
}

TEST_F(MenusTest, HelpAndOptionsComeBackToTheMainBar) {
    // No help file here: the handler's two beeps and the viewer's two.
    EXPECT_EQ(Run("H"), -1);
    EXPECT_EQ(HeadlessBeepCount(), 2 + 4);
    ExpectBar(MainBar, "after Help");
    // Options comes after Help because it leaves KORVANE.OPT behind, and a later start that finds
    // the file would no longer give the two beeps counted above.
    EXPECT_EQ(Run("O{END}"), -1);
    ExpectBar(MainBar, "after Options");
    std::ifstream written(HeadlessFolder() + "/KORVANE.OPT");
    EXPECT_TRUE(written.good());
}

// These tests mostly call CalculateAndShow without a program start, so the set-up itself has to
// supply the default options, the error handler and a design.
class CalculateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        HeadlessStart();
        ResetState();
        SetDefaultOptions();
        InstallErrorHandler(HandleError);
        PutReferenceDesign();
    }
    void TearDown() override { HeadlessStop(); }
};

TEST_F(CalculateTest, NoDesignDoesNothing) {
    // Elements are numbered from 1. Clearing the lengths is enough to make the design count as
    // absent, even though ElementCount is untouched.
    for (int i = 1; i <= 3; ++i) State.Design.ElementLength[i] = 0;
    State.Results.Gain = 1.5f;
    // The marker on row 25 would be overwritten by any message. Called directly, the calculation
    // is silent without a design; the refusal with its beeps belongs to the menu command, as the
    // next test shows.
    HeadlessRun([] { PutText("UNTOUCHED", 25, 5, 0x17); });
    EXPECT_EQ(HeadlessRun([] { CalculateAndShow(); }), 0);
    EXPECT_EQ(HeadlessRow(25).substr(4, 9), "UNTOUCHED");
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(State.Results.Gain, 1.5f);
    EXPECT_EQ(State.Results.ZinReal, 0);
}

TEST_F(CalculateTest, BasicInTheMenuWithoutDesign) {
    // Removes the reference design that SetUp has just put in place.
    ResetState();
    HeadlessKeys("CB");
    EXPECT_EQ(HeadlessRun([] { RunKorvane(); }), -1);
    // Those of the missing options, and the two of the refusal.
    EXPECT_EQ(HeadlessBeepCount(), 4);
    ExpectBar(SubBars[1], "B without design");
    EXPECT_EQ(State.Results.Gain, 0);
}

TEST_F(CalculateTest, ReferenceDesign) {
    EXPECT_EQ(HeadlessRun([] { CalculateAndShow(); }), 0);
    EXPECT_NEAR(State.Results.Gain, 7.54, 0.05);
    EXPECT_NEAR(State.Results.FrontToBack, 23.5, 0.2);
    EXPECT_NEAR(State.Results.ZinReal, 34.4, 0.2);
    EXPECT_NEAR(State.Results.ZinImag, -16.3, 0.2);
    EXPECT_NE(HeadlessRow(5).find("GAIN:"), std::string::npos);
    EXPECT_NE(HeadlessRow(6).find("Z IN:"), std::string::npos);
    EXPECT_EQ(HeadlessBeepCount(), 0);
}

TEST_F(CalculateTest, DesignOutsideTheModelIsRefused) {
    struct Case {
        const char* Name;
        // The lambdas in the table capture nothing, which is what lets them convert to a plain
        // function pointer.
        void (*Break)();
        const char* Message;
    };
    const Case cases[] = {
        {"one element",
         [] {
             State.Design.ElementCount = 1;
             // Element 1 keeps its length, so a design is still present and the call gets as far
             // as the message instead of returning silently.
             for (int i = 2; i <= 3; ++i) State.Design.ElementLength[i] = 0;
         },
         " DESIGN NEEDS AT LEAST A REFLECTOR AND A DRIVEN ELEMENT "},
        {"no diameter", [] { State.Design.ElementDiameter[3] = 0; }, " ELEMENT 3 HAS NO DIAMETER "},
        {"same position", [] { State.Design.ElementSpacing[3] = 0.4f; },
         " ELEMENTS 2 AND 3 ARE AT THE SAME POSITION "},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once, so tearing down first keeps the calls
        // paired. Each case then gets an intact design, an empty screen and a beep count of zero.
        TearDown();
        SetUp();
        c.Break();
        // Recognisable old results: a refused calculation must leave all four numbers and the
        // match type as they were. The values are exact in binary, so plain equality is enough.
        State.Results.Gain = 5.5f;
        State.Results.FrontToBack = 12;
        State.Results.ZinReal = 50;
        State.Results.ZinImag = -3;
        State.MatchType = "GAMMA";
        const std::string message = c.Message;
        // The message is held on row 25; a key typed meanwhile is kept.
        HeadlessKeys("x");
        EXPECT_EQ(HeadlessRun([] { CalculateAndShow(); }), 0) << c.Name;
        EXPECT_EQ(HeadlessRow(25).substr(4, message.size()), message) << c.Name;
        EXPECT_EQ(HeadlessBeepCount(), 2) << c.Name;
        EXPECT_EQ(HeadlessKeysLeft(), 1) << c.Name;
        EXPECT_EQ(State.Results.Gain, 5.5f) << c.Name;
        EXPECT_EQ(State.Results.FrontToBack, 12) << c.Name;
        EXPECT_EQ(State.Results.ZinReal, 50) << c.Name;
        EXPECT_EQ(State.Results.ZinImag, -3) << c.Name;
        EXPECT_EQ(State.MatchType, "GAMMA") << c.Name;
    }
}

}  // namespace
