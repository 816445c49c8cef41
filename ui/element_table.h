// The element table of the main display: one row per element under a heading,
// elements 1..12 in the left half from row 9, 13..24 in the right half, each
// row a label and three values (spacing, length, diameter) at fixed offsets.
// The main display draws it, the editor and the optimisers' selection open
// their fields on it.
#pragma once

#include <string>

// The heading's row and text, written at the column of each half in use.
constexpr int TableHeadingRow = 7;
constexpr const char* TableHeading = "ELEM  SPACING(M)  LENGTH(M)  DIAM.(M)";

// The first element of the right half; each half holds this many minus one.
constexpr int RightHalfFirst = 13;

// The screen row of element's line, and the column its label starts at.
constexpr int ElementRow(int element) {
    return element < RightHalfFirst ? element + 8 : element - 4;
}
constexpr int ElementColumn(int element) {
    return element < RightHalfFirst ? 1 : 41;
}

// The three values of an element line, in this order, as column offsets from
// the label and the pictures they are shown with.
enum ElementValue { SpacingValue = 0, LengthValue = 1, DiameterValue = 2 };
struct ElementValueField {
    int Offset;
    const char* Picture;
};
constexpr ElementValueField ElementValueFields[3] = {{7, "##.###"}, {19, "##.###"}, {29, "#.####"}};

// The screen column of one value of element's line.
constexpr int ElementValueColumn(int element, int value) {
    return ElementColumn(element) + ElementValueFields[value].Offset;
}

// The label of element's line: the reflector, the driven element, directors.
inline std::string ElementLabel(int element) {
    if (element == 1) return "REF  ";
    if (element == 2) return "DRV  ";
    return "D" + std::to_string(element - 2);
}
