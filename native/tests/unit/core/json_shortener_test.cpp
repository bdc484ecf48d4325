/*
 * Tests JsonStringShortener, which copies JSON text through feed while cutting every long string,
 * member names included, and appending an ellipsis; text outside strings is left alone. Because
 * feed keeps its state between calls, each case runs once whole and again in pieces of one to four
 * bytes, and all runs must give the same output.
 */
#include "core/json_shortener.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace norv;

namespace {

// Feeds the text to one shortener in pieces of piece_bytes, the last possibly shorter, and appends
// all output to one string.
std::string shortened(std::string_view text, std::size_t max, std::size_t piece_bytes) {
    JsonStringShortener shortener(max);
    std::string out;
    for (std::size_t at = 0; at < text.size(); at += piece_bytes) {
        shortener.feed(text.substr(at, piece_bytes), out);
    }
    return out;
}

} // namespace

TEST(JsonStringShortener, KeepsEachStringsStartWholeAndTheJsonAroundIt) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max;
        std::string expected;
    };
    const std::string e_acute = "\xC3\xA9";
    const std::string dots = "\xE2\x80\xA6";
    // An escape is never split and a cut never falls inside a multi-byte character. An escaped
    // quote or backslash in the dropped part does not end the string early, and a string left open
    // at the end gets the ellipsis with no closing quote.
    const Case cases[] = {
        {"nothing long", R"({"a":"abc","b":[1,"x",{"c":null}]})", 3, R"({"a":"abc","b":[1,"x",{"c":null}]})"},
        {"a long value", R"({"a":"abcdef","b":2})", 3, R"({"a":"abc)" + dots + R"(","b":2})"},
        {"a long name", R"({"abcdef":1})", 3, R"({"abc)" + dots + R"(":1})"},
        {"cut before a character, never inside it", "[\"" + e_acute + e_acute + e_acute + "\"]", 3,
         "[\"" + e_acute + e_acute + dots + "\"]"},
        {"an escape kept whole", R"(["ab\"cd"])", 3, R"(["ab\")" + dots + R"("])"},
        {"an escaped quote in what is dropped", R"(["abcd\"ef","g"])", 2, R"(["ab)" + dots + R"(","g"])"},
        {"an escaped backslash before the end", R"(["abcd\\","g"])", 2, R"(["ab)" + dots + R"(","g"])"},
        {"a \\u escape kept whole", R"(["a\u00e9bc"])", 2, R"(["a\u00e9)" + dots + R"("])"},
        {"a \\u escape dropped", R"(["ab\u0022\u005c","c"])", 2, R"(["ab)" + dots + R"(","c"])"},
        {"continuation bytes with no lead", "[\"a" + std::string(10, '\x80') + "\"]", 1,
         "[\"a" + std::string(3, '\x80') + dots + "\"]"},
        {"a string the text ends inside", R"(["abcdef)", 3, R"(["abc)" + dots},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A piece size equal to the text's size means a single feed call.
        EXPECT_EQ(shortened(c.text, c.max, c.text.size()), c.expected);
        // Pieces may end anywhere: inside an escape, a character or a cut string.
        for (std::size_t piece = 1; piece < 5; ++piece) {
            EXPECT_EQ(shortened(c.text, c.max, piece), c.expected) << "pieces of " << piece;
        }
    }
}
