// File menu commands: Open, Save, Create, the file picker, the shell and the
// printed report.
#pragma once

#include <string>

void OpenDesign();
// Open without the picker: the design file NAME (a DOS name or a Linux path)
// is read as Open reads the file picked. A file that cannot be read leaves its
// reason on the status line and the design in memory as it was.
void OpenDesignNamed(const std::string& name);
void SaveDesign();
void SaveDesignAs();
std::string PickFile();
void DosShell();
void PrintReport();
