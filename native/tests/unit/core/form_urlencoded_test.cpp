/*
 * Tests form_urlencoded_serialize and form_urlencoded_parse on ordered lists of name and value
 * pairs. Serializing joins pairs with & and =, writes a space as + and percent-encodes everything
 * else outside letters, digits and *-._. Parsing splits, decodes and keeps both duplicates and
 * order.
 */
#include "core/form_urlencoded.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

struct SerializeCase {
    FormPairs pairs;
    std::string expected;
};

TEST(FormUrlencoded, Serializes) {
    // A byte that is not valid UTF-8 is replaced by a fixed three-byte encoded sequence rather
    // than encoded as itself. An empty name or value still writes its =, so the empty pair gives
    // "=", and repeated names keep their places.
    const SerializeCase cases[] = {
        // The sign-in relay's query with its default "next".
        {{{"scheme", "corvane-norv"}, {"redirect", "corvane-norv://auth/callback"}, {"next", "/"}},
         "scheme=corvane-norv&redirect=corvane-norv%3A%2F%2Fauth%2Fcallback&next=%2F"},
        {{{"next", "/alerts"}}, "next=%2Falerts"},
        {{{"a b", "c+d"}}, "a+b=c%2Bd"},
        // Only letters, digits and "*-._" stay as they are.
        {{{"AZaz09*-._", "~!'()&=%#?"}}, "AZaz09*-._=%7E%21%27%28%29%26%3D%25%23%3F"},
        {{{"\xC3\xA9", "\xE2\x82\xAC"}}, "%C3%A9=%E2%82%AC"},
        {{{"bad", "\xFF"}}, "bad=%EF%BF%BD"},
        {{}, ""},
        {{{"", ""}}, "="},
        {{{"a", ""}, {"", "b"}, {"a", "2"}}, "a=&=b&a=2"},
    };
    for (const SerializeCase& c : cases)
        EXPECT_EQ(form_urlencoded_serialize(c.pairs), c.expected);
}

struct ParseCase {
    std::string input;
    FormPairs expected;
};

TEST(FormUrlencoded, Parses) {
    // Empty segments are skipped, a segment without = gets an empty value, and only the first =
    // splits. Malformed percent escapes stay literal, both %2B and %2b give +, and decoded bytes
    // that are not valid UTF-8 become the same fixed sequence serializing uses.
    const ParseCase cases[] = {
        {"token=a+b%21", {{"token", "a b!"}}},
        {"token=x&token=y", {{"token", "x"}, {"token", "y"}}},
        {"&a&&b=1&", {{"a", ""}, {"b", "1"}}},
        {"a=1=2", {{"a", "1=2"}}},
        {"=x", {{"", "x"}}},
        {"%zz=%4&%2B=%2b", {{"%zz", "%4"}, {"+", "+"}}},
        {"%E2%82%AC=%C3", {{"\xE2\x82\xAC", "\xEF\xBF\xBD"}}},
        {"k=\xFF", {{"k", "\xEF\xBF\xBD"}}},
        {"", {}},
    };
    for (const ParseCase& c : cases)
        EXPECT_EQ(form_urlencoded_parse(c.input), c.expected) << c.input;
}

TEST(FormUrlencoded, ParsingUndoesSerializing) {
    // Reserved characters, spaces, a literal + and an empty pair all survive a
    // serialize-then-parse round trip unchanged.
    const FormPairs pairs = {{"next", "/alerts?x=1&y=2"}, {"name with space", "caf\xC3\xA9 + tea"}, {"", ""}};
    EXPECT_EQ(form_urlencoded_parse(form_urlencoded_serialize(pairs)), pairs);
}

} // namespace
} // namespace norv
