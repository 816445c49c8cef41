#include <cstdio>

#include "app/error_handler.h"
#include "app/menus.h"
#include "platform/printer.h"
#include "platform/system.h"

int main() {
    if (!StartTerminal()) {
        std::fprintf(stderr, "korvane: needs a terminal on standard input and output\n");
        return 1;
    }
    InstallRescueHook(WriteRescueFile);
    PrinterSetDefaultFolder(CurrentFolder("."));
    RunKorvane();
    ProgramEnd(0);
}
