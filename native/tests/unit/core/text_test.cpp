/*
 * Checks utf8_prefix, which cuts text to a byte limit without splitting a multibyte character, and
 * shown_text, which readies text for display. In shown_text, controls and ill-formed bytes become
 * the three-byte r, and tabs and line breaks become spaces. Text longer than the cap ends in the
 * three-byte mark, with the whole result within the cap.
 */
#include "core/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace norv;

TEST(Utf8Prefix, EndsOnACharacterBoundaryAndNeverBacksOffPastOne) {
    struct Case {
        std::string text;
        std::size_t limit;
        std::string expected;
    };
    // euro is three bytes and face four, so "a" + euro is 4 bytes, and a limit of 2 or 3 backs off
    // to "a" rather than keep part of a character.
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

TEST(ShownText, IsBoundedWholeAndFreeOfControlCharacters) {
    const std::string r = "\xEF\xBF\xBD";
    const std::string mark = "\xE2\x80\xA6";
    const std::string euro = "\xE2\x82\xAC";
    const std::string ideograph = "\xE4\xB8\xAD";
    // Inputs of about 1 MiB check that the cut holds on long text, not only near the cap.
    const std::string mib_word(std::size_t(1) << 20, 'w');
    std::string mib_ideographs;
    for (std::size_t i = 0; i < (std::size_t(1) << 20) / 3; ++i) {
        mib_ideographs += ideograph;
    }
    struct Case {
        const char* name;
        std::string text;
        std::size_t cap;
        std::string shown;
    };
    // A cut keeps at most the cap minus 3 bytes before the mark. 65 'a' with a cap of 64 give 61
    // plus the mark, and 59 'a' lose both euros, since 59 + 3 + 3 is 65. 84 ideographs are 252
    // bytes, so they fit under 256 with the mark. 20 r's are 60 bytes.
    const std::vector<Case> cases = {
        {"plain text", "Lab feed down", 64, "Lab feed down"},
        {"a NUL", std::string("before\0after", 12), 64, "before" + r + "after"},
        {"tabs and line breaks", "one\ntwo\tthree\r\n", 64, "one two three  "},
        {"an escape sequence", "\x1B[31mred", 64, r + "[31mred"},
        {"DEL and a C1 control",
         "a\x7F"
         "b\xC2\x85"
         "c",
         64, "a" + r + "b" + r + "c"},
        {"ill-formed UTF-8",
         "a\xFF"
         "b\xE2\x82",
         64, "a" + r + "b" + r},
        {"exactly the cap", std::string(64, 'a'), 64, std::string(64, 'a')},
        {"one byte past the cap", std::string(65, 'a'), 64, std::string(61, 'a') + mark},
        {"a word of 1 MiB", mib_word, 64, std::string(61, 'w') + mark},
        {"a multibyte character at the cut", std::string(59, 'a') + euro + euro, 64,
         std::string(59, 'a') + mark},
        {"1 MiB of one ideograph", mib_ideographs, 256,
         [&] {
             std::string s;
             for (int i = 0; i < 84; ++i) {
                 s += ideograph;
             }
             return s + mark;
         }()},
        {"controls that grow past the cap", std::string(64, '\0'), 64,
         [&] {
             std::string s;
             for (int i = 0; i < 20; ++i) {
                 s += r;
             }
             return s + mark;
         }()},
    };
    for (const auto& c : cases) {
        const std::string shown = shown_text(c.text, c.cap);
        EXPECT_EQ(shown, c.shown) << c.name;
        EXPECT_LE(shown.size(), c.cap) << c.name;
        // Running the output through again must change nothing, since it holds no controls and
        // already fits the cap.
        EXPECT_EQ(shown_text(shown, c.cap), shown) << c.name << ": shown twice";
    }
}
