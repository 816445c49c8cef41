/*
 * Puts the message up first, because HoldStatus is given no text.
 */
#include "app/refusal.h"

#include "app/main_display.h"
#include "platform/console.h"

void RefuseWithStatus(const std::string& message) {
    ShowStatus(message);
    Beep();
    Beep();
    HoldStatus();
}
