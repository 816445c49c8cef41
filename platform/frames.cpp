// Frames asked for by the drawing operations, passed to the presenter.
#include "platform/frames.h"

namespace {

ShowFrame showNow = nullptr;
ShowFrame showWhenDue = nullptr;
bool held = false;

}  // namespace

void InstallPresenter(ShowFrame now, ShowFrame whenDue) {
    showNow = now;
    showWhenDue = whenDue;
}

void PresentNow() {
    if (showNow != nullptr) showNow();
}

void MaybePresent() {
    if (showWhenDue != nullptr && !held) showWhenDue();
}

void HoldFrames(bool hold) {
    held = hold;
}
