// Splitting a text at a separator character.
#pragma once

#include <string>
#include <vector>

// The parts of text between the separators, in order: one part more than
// there are separators (empty parts kept, so "" gives one empty part).
inline std::vector<std::string> TextParts(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}
