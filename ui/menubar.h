// The one-line menu bar.
#pragma once

#include <string>
#include <vector>

struct MenuItem {
    std::string Name;
    std::string Description;
};

// result: the upper-case hot key of the chosen item, or "ESC".
void MenuBar(int row, int column, int gap, int fore, int back, const std::vector<MenuItem>& items,
             std::string& result);
