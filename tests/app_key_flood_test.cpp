// A flood of keys (a paste into the editor): holds of messages end at once
// while keys wait, sounds are not paced then, and the bell rings once for the
// lot; afterwards the program is idle in its field, and the design unchanged.

#include <gtest/gtest.h>

#include <string>

#include "app/editor.h"
#include "app/error_handler.h"
#include "core/design_state.h"
#include "core/options_file.h"
#include "platform/console.h"
#include "tests/support/headless.h"
#include "tests/reference_design.h"
#include "ui/main_display.h"

namespace {

class KeyFloodTest : public ::testing::Test {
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

TEST_F(KeyFloodTest, HoldsEndAtOnceWhenAKeyIsWaiting) {
    HeadlessKeys("x");
    EXPECT_EQ(HeadlessRun([] { HoldStatus(); }), 0);
    EXPECT_EQ(HeadlessWaitedMilliseconds(), 0);
    EXPECT_EQ(HeadlessKeysLeft(), 1);  // the key is kept for what follows
    EXPECT_EQ(WaitKey(), "x");
    EXPECT_EQ(HeadlessRun([] { HoldStatus(); }), 0);
    EXPECT_EQ(HeadlessWaitedMilliseconds(), 1500);
}

TEST_F(KeyFloodTest, SoundsArePacedAndRingOnlyWhileNoKeyIsWaiting) {
    Beep();
    Beep();
    EXPECT_EQ(HeadlessBellCount(), 2);
    EXPECT_EQ(HeadlessWaitedMilliseconds(), 20);
    HeadlessKeys("ab");
    Beep();
    Tone(1000, 1);
    Beep();
    EXPECT_EQ(HeadlessBellCount(), 3);            // one bell for the three
    EXPECT_EQ(HeadlessWaitedMilliseconds(), 20);  // and no pacing
    EXPECT_EQ(HeadlessBeepCount(), 4);            // every sound is still asked for
}

// 10,000 characters pasted into the frequency field: letters the field
// refuses, and values beyond its 1400 MHz that the editor refuses with
// " ILEGAL VALUE TRY AGAIN " (held 1.5 s each when nothing waits).
TEST_F(KeyFloodTest, PasteIntoTheEditorIsDigestedWithoutWaiting) {
    const std::string chunk = "x9999.999{ENTER}";  // 10 characters and Enter
    std::string paste;
    int characters = 0;
    while (characters < 10000) {
        paste += chunk;
        characters += 10;
    }
    const float frequency = State.Design.Frequency;
    HeadlessKeys("{DOWN}{DOWN}" + paste);
    // The editor ends up waiting for the next key in its field.
    EXPECT_EQ(HeadlessRun([] { EditDesign(); }), -1);
    EXPECT_EQ(HeadlessKeysLeft(), 0);
    EXPECT_EQ(State.Design.Frequency, frequency);
    // Only the last refusal, with no key behind it, is held and rings.
    EXPECT_GE(HeadlessWaitedMilliseconds(), 1500);
    EXPECT_LE(HeadlessWaitedMilliseconds(), 1500 + 100);
    EXPECT_LE(HeadlessBellCount(), 4);
    EXPECT_GE(HeadlessBeepCount(), 2000);
}

}  // namespace
