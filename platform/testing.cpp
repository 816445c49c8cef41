// The machine reset of the test seams that spans several platform files.
#include "platform/testing.h"

#include "platform/frames.h"

void ResetConsole() {
    ResetTextScreen();
    HoldFrames(false);
    ResetKeyboard();
    ForgetSounds();
    ResetWaits();
}
