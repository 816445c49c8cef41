// Error delivery to the one program-wide handler.
#include "platform/errors.h"

#include <string>

#include "platform/ending.h"

namespace {

ErrorHandler handler = nullptr;
int depth = 0;
// A handler that fails again and again inside itself would never return.
constexpr int MaxDepth = 8;

}  // namespace

void InstallErrorHandler(ErrorHandler newHandler) {
    handler = newHandler;
    depth = 0;
}

bool DeliverError(int errorNumber) {
    if (EndingFromSignal()) return false;
    ErrorAction action = ErrorAction::Terminate;
    if (handler != nullptr && depth < MaxDepth) {
        struct Nesting {
            Nesting() { ++depth; }
            ~Nesting() { --depth; }
        } nesting;
        action = handler(errorNumber);
    }
    switch (action) {
        case ErrorAction::Continue:
            return false;
        case ErrorAction::Retry:
            return true;
        case ErrorAction::Terminate:
            break;
    }
    if (handler == nullptr) {
        SetFarewellMessage("KORVANE: run-time error " + std::to_string(errorNumber));
    }
    ProgramEnd(1);
}
