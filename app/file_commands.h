// File menu commands: Open, Save, Create, the file picker, the shell and the
// printed report.
#pragma once

#include <string>

void OpenDesign();
void SaveDesign();
void SaveDesignAs();
std::string PickFile();
void DosShell();
void PrintReport();
