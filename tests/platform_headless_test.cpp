/*
 * Drives the console, screen, printer and program-end calls without a terminal: a key script feeds
 * WaitKey, WaitChar and PollKey, and helper calls read back rows, beeps and printer bytes. All
 * tests share one process-wide machine and current folder, which the fixture starts before and
 * stops after each test. Keys are loaded first, then the code that waits for them goes inside
 * HeadlessRun. That call gives 0 when the body returns, the status passed to ProgramEnd, or -1
 * once the script is used up.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/lifecycle.h"
#include "platform/printer.h"
#include "platform/services.h"
#include "tests/support/headless.h"

namespace {

// An extended key is two bytes, zero and then the scan code. The count form of the constructor is
// needed because a "\0" literal would convert to an empty string.
std::string Ext(int scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}
std::string Ch(int code) {
    return std::string(1, static_cast<char>(code));
}

std::string Cwd() {
    char path[PATH_MAX];
    return getcwd(path, sizeof path) != nullptr ? path : "";
}

class Headless : public ::testing::Test {
  protected:
    void SetUp() override { HeadlessStart(); }
    void TearDown() override { HeadlessStop(); }
};

// Every key of the script, read with WaitKey until the script runs out.
std::vector<std::string> ReadAll() {
    std::vector<std::string> keys;
    // The loop has no exit of its own: the WaitKey call that finds the script empty ends the run
    // with -1. Keys collected before that survive because the vector is captured by reference.
    EXPECT_EQ(HeadlessRun([&] {
                  for (;;) keys.push_back(WaitKey());
              }),
              -1);
    return keys;
}

TEST_F(Headless, ScriptNamesStandForKeys) {
    HeadlessKeys(
        "aZ {ENTER}{ESC}{BS}{TAB}{UP}{DOWN}{LEFT}{RIGHT}{HOME}{END}{PGUP}{PGDN}"
        "{INS}{DEL}{F1}{F10}{CTRL-C}{{}}");
    // Three plain characters, seventeen named keys, and "{{}}", which stands for an opening and a
    // closing brace: 3 + 17 + 2 = 22.
    EXPECT_EQ(HeadlessKeysLeft(), 22);
    std::vector<std::string> expected = {
        Ch('a'),     Ch('Z'),      Ch(' '),      Ch(13),       Ch(27),        Ch(8),
        Ch(9),       Ext(KeyUp),   Ext(KeyDown), Ext(KeyLeft), Ext(KeyRight), Ext(KeyHome),
        Ext(KeyEnd), Ext(KeyPgUp), Ext(KeyPgDn), Ext(KeyIns),  Ext(KeyDel),   Ext(KeyF1),
        Ext(KeyF10), Ch(3),        Ch('{'),      Ch('}'),
    };
    EXPECT_EQ(ReadAll(), expected);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
}

TEST_F(Headless, BadScriptsAreRefused) {
    EXPECT_THROW(HeadlessKeys("{NOSUCHKEY}"), std::invalid_argument);
    EXPECT_THROW(HeadlessKeys("{F11}"), std::invalid_argument);
    EXPECT_THROW(HeadlessKeys("{ENTER"), std::invalid_argument);
}

TEST_F(Headless, ScriptRunningOutInWaitEndsTheRun) {
    HeadlessKeys("xy");
    int waited = 0;
    EXPECT_EQ(HeadlessRun([&] {
                  for (;;) {
                      WaitChar();
                      ++waited;
                  }
              }),
              -1);
    // The third WaitChar does not return, so the increment after it runs only for "x" and "y".
    EXPECT_EQ(waited, 2);
}

TEST_F(Headless, PollingAnEmptyScriptEndsTheRun) {
    HeadlessKeys("k");
    long polls = 0;
    std::string got;
    EXPECT_EQ(HeadlessRun([&] {
                  for (;;) {
                      std::string key = PollKey();
                      if (!key.empty()) got += key;
                      ++polls;
                  }
              }),
              -1);
    EXPECT_EQ(got, "k");
    // Empty polls are tolerated for a long while, so a program that polls between other work is
    // not cut short; only an endless polling loop is stopped, also with -1.
    EXPECT_GT(polls, 1000);
}

TEST_F(Headless, PollReturnsNothingAtOnceWhenTheScriptIsEmpty) {
    EXPECT_EQ(HeadlessRun([] {
                  EXPECT_EQ(PollKey(), "");
                  EXPECT_EQ(PollKey(), "");
              }),
              0);
}

TEST_F(Headless, RunReportsTheStatusOfProgramEnd) {
    EXPECT_EQ(HeadlessRun([] {}), 0);
    EXPECT_EQ(HeadlessRun([] { ProgramEnd(0); }), 0);
    EXPECT_EQ(HeadlessRun([] { ProgramEnd(7); }), 7);
    HeadlessKeys("q");
    // If the key were anything but "q", the body would simply return and the status would be 0, so
    // a 2 proves both the key and the early end.
    EXPECT_EQ(HeadlessRun([] {
                  if (WaitKey() == "q") ProgramEnd(2);
              }),
              2);
}

TEST_F(Headless, WaitingOutsideARunIsAnError) {
    EXPECT_THROW(WaitKey(), std::logic_error);
}

TEST_F(Headless, RowsReadBackAsShown) {
    // The explicit length 3 keeps the zero byte and the "B" after it; on the screen row the zero
    // byte reads back as a blank.
    PutText(std::string("A\0B", 3), 5, 1, 0x1f);
    std::string row = HeadlessRow(5);
    EXPECT_EQ(row.size(), 80u);
    EXPECT_EQ(row.substr(0, 4), "A B ");
    EXPECT_EQ(HeadlessRow(0), std::string(80, ' '));
}

TEST_F(Headless, StartWorksInAFreshFolderAndStopGoesBack) {
    std::string folder = HeadlessFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // Both sides are made canonical because getcwd returns a path with symbolic links resolved,
    // while the folder name may still contain one.
    EXPECT_EQ(std::filesystem::canonical(Cwd()), std::filesystem::canonical(folder));
    { std::ofstream(folder + "/LEFT.TXT") << "x"; }
    // The folder still holds LEFT.TXT here, so stopping has to delete the contents as well as the
    // folder.
    HeadlessStop();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_NE(Cwd(), folder);
    // TearDown stops this second start.
    HeadlessStart();
    EXPECT_NE(HeadlessFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_empty(HeadlessFolder()));
}

TEST_F(Headless, StartResetsTheMachine) {
    PutText("OLD", 1, 1, 0x4f);
    SetColours(14, 1);
    PlaceCursor(9, 9, true);
    Beep();
    HeadlessKeys("abc");
    SetScreenMode(EgaMode);
    PrinterWrite("bytes");
    HeadlessSetClock("01-01-2000", "00:00:00");
    // Started again with no stop in between, so the start itself must undo every change made
    // above.
    HeadlessStart();
    EXPECT_EQ(HeadlessRow(1), std::string(80, ' '));
    EXPECT_EQ(ScreenAttr(1, 1), 0x07);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_FALSE(CursorVisible());
    EXPECT_EQ(CurrentFore(), 7);
    EXPECT_EQ(HeadlessBeepCount(), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(ScreenMode(), TextMode);
    EXPECT_EQ(HeadlessPrinterBytes(), "");
    EXPECT_NE(DateText(), "01-01-2000");
}

TEST_F(Headless, PrinterBytesAreCaptured) {
    // The length is given because the last byte is zero and a plain literal would lose it.
    PrinterWrite(std::string("\x1bK\x02\x00", 4));
    EXPECT_EQ(HeadlessPrinterBytes(), std::string("\x1bK\x02\x00", 4));
}

// The current folder as the platform names it, and what a caller gets when
// the folder has gone.
TEST_F(Headless, CurrentFolderAndItsFallback) {
    EXPECT_EQ(CurrentFolder(), Cwd());
    EXPECT_EQ(CurrentFolder(), HeadlessFolder());
    const std::string gone = HeadlessFolder() + "/GONE";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(chdir(gone.c_str()), 0);
    // Removing the folder the process stands in leaves it without a valid current path, which is
    // what brings out the fallback: empty by default, or the caller's own text.
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    EXPECT_EQ(CurrentFolder(), "");
    EXPECT_EQ(CurrentFolder("/"), "/");
    // Go back to a folder that exists before TearDown and later tests depend on the current one.
    ASSERT_EQ(chdir(HeadlessFolder().c_str()), 0);
}

}  // namespace
