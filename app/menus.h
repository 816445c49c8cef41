// Start-up, the main loop and the menu tree.
#pragma once

// Start-up in order (element arrays, error handler, design state, options),
// then the main loop until the user quits; clears the screen and returns.
void RunKorvane();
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
