// The refusal of a tool: the message on the status line, two beeps, and the
// message held long enough to be read before the menu takes the row back.
#pragma once

#include <string>

#include "app/main_display.h"
#include "platform/console.h"

inline void RefuseTool(const std::string& message) {
    ShowStatus(message);
    Beep();
    Beep();
    HoldStatus();
}
