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
// The main menu until the user quits.
void MainLoop();

// The menu tree. RunMenu shows a menu's bar on rows 24 and 25 (after redrawing
// the main display) and runs the chosen command, until the choice leaves the
// menu. A menu's items and the command each runs are in app/menus.cpp: the
// items in LayoutOf, the commands in RunChoice.
enum class Menu { Main, File, Calculate, Optimise, Toolbox, Match, EffectiveDiameter };
void RunMenu(Menu menu);

// Calculate / Basic.
void CalculateAndShow();

// The commands that need a design (the calculations, the optimisers, the
// matches, Scale) test for one first: without a design the reason goes on the
// status line with two beeps (held to be read), and true; false with one.
constexpr const char* NoDesignMessage = " NO DESIGN: OPEN ONE (FILE / OPEN) OR TYPE ONE IN (EDIT) ";
bool RefusedWithoutDesign();
