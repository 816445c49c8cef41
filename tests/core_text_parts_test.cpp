/*
 * Checks how TextParts splits at a colon: "a::b:" has three separators and so gives four parts,
 * two of them empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_parts.h"

namespace {

TEST(TextParts, OnePartMoreThanSeparatorsWithEmptyPartsKept) {
    const struct {
        const char* Text;
        std::vector<std::string> Parts;
    } cases[] = {
        {"", {""}},
        {"144", {"144"}},
        {"144:146:3", {"144", "146", "3"}},
        {":", {"", ""}},
        {"a::b:", {"a", "", "b", ""}},
    };
    for (const auto& c : cases) EXPECT_EQ(TextParts(c.Text, ':'), c.Parts) << c.Text;
}

}  // namespace
