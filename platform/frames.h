// When the screen model is shown. The drawing operations of the text and the
// graphics screen ask for frames here; the presenter on the terminal
// (platform/terminal.cpp) installs how a frame is shown when it takes the
// terminal. Without it (the tests' driver) nothing is shown.
#pragma once

// Shows the model now (the presenter does this by itself while keys are
// polled or awaited, and at least every 30 ms while the program draws).
void PresentNow();
// Shows the model when the last frame is older than 30 ms; cheap enough to be
// called by every drawing operation (the text operations do it; the graphics
// operations may too).
void MaybePresent();
// While held, drawing presents nothing: long work holds the frames while it
// redraws a screen, so that the frames it lets out at its key checks
// (CheckKey) never show a screen half redrawn. Waiting for a key, PollKey,
// PresentNow and CheckKey still present.
void HoldFrames(bool hold);

// The platform's own: the presenter's two ways of showing a frame, at once and
// when one is due.
using ShowFrame = void (*)();
void InstallPresenter(ShowFrame now, ShowFrame whenDue);
