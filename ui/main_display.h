// The home screen and the bottom-row services: status line, yes/no question,
// row eraser.
#pragma once

#include <cstdint>
#include <string>

void DrawMainDisplay();
// Row 25 from column 5 after blanking it, in the menu colours; the current
// colours are then MainFore on MainBack.
void ShowStatus(const std::string& message);
// A refusal shown with ShowStatus is as a rule followed at once by the next
// screen (a menu bar, the file picker), which takes row 25 back. This keeps
// the message up long enough to be read, or until a key is typed (the key is
// kept for what follows).
void HoldStatus();
// A refusal: the message on the status line, two beeps, and the message held
// (HoldStatus) long enough to be read before the next screen takes row 25.
void ShowRefusal(const std::string& message);
// For a design outside the engine's model (ModelProblem): its message refused
// as above, and true; the command then does nothing. False for a design the
// model can evaluate.
bool RefusedOutsideModel();
// After an evaluation: results the model cannot stand by (a negative input
// resistance) are cleared and their message refused as above, and true;
// false when they can stand.
bool RefusedAfterEvaluation();
// True (-1) for Y, false (0) for N; every other key is ignored silently.
int16_t AskYesNo(const std::string& question);
void ClearRows(int first, int last);
