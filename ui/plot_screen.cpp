/*
 * Sets the graphics mode for plots and prints text at a given cell.
 */
#include "ui/plot_screen.h"

#include "core/design_state.h"
#include "platform/console.h"
#include "platform/graphics.h"

double EnterPlotScreen() {
    if (State.EgaGraphics != False) {
        SetColours(State.MainFore, State.MainBack);
        SetScreenMode(EgaMode);
        // 350 lines / 200 lines = 1.75.
        return 1.75;
    }
    SetScreenMode(CgaMode);
    return 1.0;
}

void TextAt(int row, int column, const std::string& text) {
    PlaceCursor(row, column);
    PrintText(text);
}
