#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace norv;

TEST(Utf8Prefix, EndsOnACharacterBoundaryAndNeverBacksOffPastOne) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    const std::string euro = "\xE2\x82\xAC";
    const std::string face = "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"abc", 5, "abc"},
        {"abc", 3, "abc"},
        {"abcd", 3, "abc"},
        {"a" + euro, 2, "a"},
        {"a" + euro, 3, "a"},
        {"a" + euro, 4, "a" + euro},
        {"ab" + face, 5, "ab"},
        {face + face, 7, face},
        {euro, 0, ""},
        // Continuation bytes with no lead byte are not UTF-8; they are cut where they stand
        // rather than dropping everything before them.
        {"ab" + std::string(8, '\x80'), 7, "ab" + std::string(5, '\x80')},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::string(utf8_prefix(c.text, c.limit)), c.expected) << c.limit;
    }
}
