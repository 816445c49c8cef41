#include <cstdio>
#include <filesystem>
#include <system_error>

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
    InstallRescuePrepareHook(PrepareRescueFile);
    std::error_code error;
    const std::filesystem::path home = std::filesystem::current_path(error);
    PrinterSetDefaultFolder(error ? std::string(".") : home.string());
    RunKorvane();
    ProgramEnd(0);
}
