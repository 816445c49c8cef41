// The one-line menu bar: names side by side on one row, the description of the
// highlighted item on the row below, arrows or first letters to choose.
#include "ui/menubar.h"

#include "platform/console.h"
#include "platform/dos_names.h"
#include "ui/makewind.h"

// Blanks two rows, lays the names out from column, then loops: it highlights the current item,
// waits for a key, and either moves the highlight or fills result, which ends the loop. The
// columns and hotKeys lists are built in item order, so one index serves both of them and items.
// The bar is left on the screen on return.
void MenuBar(int row, int column, int gap, int fore, int back, const std::vector<MenuItem>& items,
             std::string& result) {
    const int normal = TextAttribute(fore, back);
    const int highlight = SwappedAttribute(fore, back);
    const std::string blankRow(ScreenColumns, ' ');

    PutClipped(blankRow, row, 1, normal);
    PutClipped(blankRow, row + 1, 1, normal);

    std::vector<int> columns;
    std::string hotKeys;
    int at = column;
    for (const MenuItem& item : items) {
        PutClipped(item.Name, row, at, normal);
        columns.push_back(at);
        // An empty name still adds a character, a space, to keep hotKeys in step with items; the
        // key test below refuses a typed space.
        hotKeys += item.Name.empty() ? ' ' : UpperCase(item.Name[0]);
        // With column 5 and gap 2, a first name of four letters puts the second at column 11.
        at += static_cast<int>(item.Name.size()) + gap;
    }

    result.clear();
    // Must come before the loop, which reads items[0] at once.
    if (items.empty()) {
        result = "ESC";
        return;
    }

    const int last = static_cast<int>(items.size()) - 1;
    int current = 0;
    while (result.empty()) {
        PutClipped(items[current].Name, row, columns[current], highlight);
        PutClipped(items[current].Description, row + 1, column, normal);

        const std::string key = WaitKey();
        int target = current;
        if (IsExtended(key, KeyHome)) {
            target = 0;
        } else if (IsExtended(key, KeyEnd)) {
            target = last;
        } else if (IsExtended(key, KeyLeft)) {
            target = current - 1;
        } else if (IsExtended(key, KeyRight)) {
            target = current + 1;
        } else if (key == "\r") {
            result = std::string(1, hotKeys[current]);
        } else if (key == EscKeyText) {
            result = "ESC";
        } else if (key.size() == 1 && key[0] != ' ' &&
                   hotKeys.find(UpperCase(key[0])) != std::string::npos) {
            result = std::string(1, UpperCase(key[0]));
        } else {
            TwoBeeps();
        }

        // With three items, Left from 0 gives -1 and wraps to 2; Right from 2 gives 3 and wraps to
        // 0.
        if (target < 0) target = last;
        if (target > last) target = 0;
        if (target != current) {
            PutClipped(items[current].Name, row, columns[current], normal);
            // To the end of the row, so that no trace of a long description stays.
            PutClipped(std::string(ScreenColumns - column + 1, ' '), row + 1, column, normal);
            current = target;
        }
    }
}
