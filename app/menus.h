// Start-up, the main loop and the menu tree.
#pragma once

#include <string>

// Start-up in order (element arrays, error handler, design state, options),
// then the main loop until the user quits; clears the screen and returns.
void RunKorvane();
// The same with a design file given at start: after start-up the file is
// opened as File / Open opens it, then the main loop runs.
void RunKorvane(const std::string& designFile);
void StartUp();
void MainLoop();

void FileMenu();
void CalculateMenu();
void OptimiseMenu();
void ToolboxMenu();
void MatchMenu();
void EffectiveDiameterMenu();

// Calculate / Basic.
void CalculateAndShow();
