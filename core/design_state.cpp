/*
 * Defines the one shared record and resets it, whole or in part, by assigning freshly constructed
 * structs.
 */
#include "core/design_state.h"

DesignState State;

void ResetState() {
    State = DesignState();
}

void ResetDesign() {
    // Kept aside because the next assignment would zero it.
    const int16_t count = State.Design.ElementCount;
    State.Design = DesignRecord();
    State.Design.ElementCount = count;
    State.Results = ResultsRecord();
    State.FileName = "NONE";
    State.FilePath.clear();
    State.FilePathName.clear();
    State.DesignChanged = false;
}
