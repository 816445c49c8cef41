// korvane: the interactive program. korvane [FILE] starts it on the terminal,
// with the design file FILE opened as File / Open opens it; --help and
// --version print and end without touching the terminal.
#include <cstdio>
#include <string>

#include "app/error_handler.h"
#include "app/menus.h"
#include "core/version.h"
#include "platform/files.h"
#include "platform/lifecycle.h"
#include "platform/printer.h"
#include "platform/services.h"

namespace {

// Checks the whole command line before the terminal is started, so a refused argument leaves the
// screen as it was. After that it starts the terminal, installs the two rescue hooks and sets the
// printer's folder. RunKorvane then has control until ProgramEnd ends the process with status 0.
const char* const Usage =
    "Usage: korvane [FILE]\n"
    "Designs Yagi-Uda antennas on an 80 x 25 terminal screen. With FILE, a KORVANE\n"
    "design file, KORVANE starts with that design opened.\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "KORVANE keeps its options (KORVANE.OPT) and reads its help file (KORVANE.HLP)\n"
    "in the folder it is started from; without a help file there it reads the\n"
    "installed one. See korvane(1).\n";

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    bool haveFile = false, optionsEnded = false;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        // Arguments take effect from left to right: "a.KVN --help" prints the help, but "a.KVN
        // b.KVN --help" stops at b.KVN with status 1.
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(Usage, stdout);
            // Output is buffered, so only the flush shows a failed write, which then gives status
            // 1.
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!optionsEnded && arg == "--version") {
            std::printf("korvane %s\n", VersionNumber);
            return std::fflush(stdout) == 0 ? 0 : 1;
        }
        if (!optionsEnded && arg == "--") {
            // Lets a file name start with a dash: "-- -x.KVN" opens -x.KVN. A second "--" is taken
            // as the file name.
            optionsEnded = true;
        } else if (!haveFile && !arg.empty() && (optionsEnded || arg[0] != '-')) {
            file = arg;
            haveFile = true;
        } else {
            std::fprintf(stderr, "korvane: unexpected argument %s (see --help)\n", arg.c_str());
            return 1;
        }
    }

    if (!StartTerminal()) {
        std::fprintf(stderr, "korvane: needs a terminal on standard input and output\n");
        return 1;
    }
    // Both hooks are in place before RunKorvane can load a design.
    InstallRescueHook(WriteRescueFile);
    InstallRescuePrepareHook(PrepareRescueFile);
    PrinterSetDefaultFolder(CurrentFolder("."));
    if (haveFile) {
        RunKorvane(DosNameOfLinuxPath(file));
    } else {
        RunKorvane();
    }
    ProgramEnd(0);
}
