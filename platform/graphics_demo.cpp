// A small demonstration of the graphics screen on the real terminal: a text
// screen with a message; on a key the 640x350 screen with a line, a circle
// and a label; on a key back to the text screen; on a key the end.
#include <cstdio>

#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/lifecycle.h"

int main() {
    if (!StartTerminal()) {
        std::fprintf(stderr, "graphics_demo: standard input and output must be a terminal\n");
        return 1;
    }
    SetColours(15, 1);
    ClearScreen();
    PlaceCursor(2, 3, false);
    PrintText("KORVANE GRAPHICS DEMO");
    PlaceCursor(4, 3, false);
    PrintText("PRESS A KEY FOR THE GRAPHICS SCREEN");
    WaitKey();

    SetScreenMode(EgaMode);
    GraphicsLine(40, 300, 600, 50, 14);
    GraphicsCircle(320, 175, 150, 12);
    GraphicsText(2, 5, "LINE AND CIRCLE", 15);
    WaitKey();

    SetScreenMode(TextMode);
    SetColours(15, 1);
    ClearScreen();
    PlaceCursor(2, 3, false);
    PrintText("BACK ON THE TEXT SCREEN");
    PlaceCursor(4, 3, false);
    PrintText("PRESS A KEY TO END");
    WaitKey();
    ProgramEnd(0);
}
