#include "core/design_state.h"

DesignState State;

void ResetState() {
    State = DesignState();
}

void ResetDesign() {
    for (int i = 1; i <= MaxElements; ++i) {
        State.ElementLength[i] = 0;
        State.ElementSpacing[i] = 0;
        State.ElementDiameter[i] = 0;
    }
    State.Frequency = 0;
    State.Title = "NONE";
    State.LastSaved = "NONE";
    State.Source = "NONE";
    State.Gain = 0;
    State.FrontToBack = 0;
    State.ZinReal = 0;
    State.ZinImag = 0;
    State.Comments = "NONE";
    State.FileName = "NONE";
    State.FilePath.clear();
    State.FilePathName.clear();
    State.DesignChanged = false;
}
