#include "app/refusal.h"

#include "app/main_display.h"
#include "engine/model_check.h"
#include "platform/console.h"

void RefuseWithStatus(const std::string& message) {
    ShowStatus(message);
    Beep();
    Beep();
    HoldStatus();
}

bool RefuseOutsideModel() {
    const std::string problem = ModelProblem();
    if (problem.empty()) return false;
    RefuseWithStatus(problem);
    return true;
}
