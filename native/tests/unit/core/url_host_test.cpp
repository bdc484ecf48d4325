#include "core/url_encoding.hpp"
#include "core/url_host.hpp"

#include <gtest/gtest.h>

#include <string>

namespace norv {
namespace {

struct HostCase {
    const char* input;
    // The serialised host, or nullptr when parsing must fail.
    const char* expected;
};

void PrintTo(const HostCase& c, std::ostream* os) { *os << c.input; }

class SpecialHostTest : public testing::TestWithParam<HostCase> {};

TEST_P(SpecialHostTest, ParsesAsTheUrlStandardSays) {
    const HostCase& c = GetParam();
    const Result<Host> host = parse_host(c.input, false);
    if (c.expected == nullptr) {
        EXPECT_FALSE(host) << "parsed as " << host->serialize();
    } else {
        ASSERT_TRUE(host) << host.error();
        EXPECT_EQ(host->serialize(), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Domains, SpecialHostTest,
    testing::Values(HostCase{"EXAMPLE.com", "example.com"}, HostCase{"ex%41mple.com", "example.com"},
                    HostCase{"a..b.", "a..b."},
                    // Labels of any length, and hyphens anywhere, in ASCII names.
                    HostCase{"x01234567890123456789012345678901234567890123456789012345678901x",
                             "x01234567890123456789012345678901234567890123456789012345678901x"},
                    HostCase{"-a-.ab--c", "-a-.ab--c"}, HostCase{"a_b!$&'()*+,;=~", "a_b!$&'()*+,;=~"}));

INSTANTIATE_TEST_SUITE_P(
    InternationalNames, SpecialHostTest,
    testing::Values(HostCase{"m\xC3\xBC"
                             "nchen.example",
                             "xn--mnchen-3ya.example"},
                    // Non-transitional: sharp s stays and is encoded, not turned into "ss".
                    HostCase{"fa\xC3\x9F.ExAmPlE", "xn--fa-hia.example"},
                    // Full-width letters and the ideographic and full-width full stops are mapped.
                    HostCase{"\xEF\xBD\x85\xEF\xBD\x98.com\xE3\x80\x82org\xEF\xBC\x8Enet", "ex.com.org.net"},
                    // Invisible characters are dropped; a name of nothing but them is empty.
                    HostCase{"a\xC2\xAD"
                             "b",
                             "ab"},
                    HostCase{"\xC2\xAD", nullptr},
                    // Hyphen rules are off in URLs, also in international labels.
                    HostCase{"\xC3\xBC-.example", "xn----dha.example"},
                    HostCase{"ab--\xC3\xBC", "xn--ab---3ra"}, HostCase{"\xEF\xBC\xA1\xEF\xBC\x8D", "a-"},
                    // Symbols that IDNA2008 disallows but URL hosts accept.
                    HostCase{"\xE2\x98\x83.example", "xn--n3h.example"}, HostCase{"%F0%9F%92%A9", "xn--ls8h"},
                    // Joiners only where the script needs them.
                    HostCase{"a\xE2\x80\x8C"
                             "b",
                             nullptr},
                    HostCase{"\xE0\xA6\x95\xE0\xA7\x8D\xE2\x80\x8C\xE0\xA6\xB7", "xn--p5b2ezc287j"},
                    // Characters no host may hold, also when IDNA produces them.
                    HostCase{"\xEF\xBF\xBD", nullptr},
                    HostCase{"\xEF\xBC\x85\xEF\xBC\x94\xEF\xBC\x91.com", nullptr}, HostCase{"a b", nullptr},
                    HostCase{"a%3Cb", nullptr}));

INSTANTIATE_TEST_SUITE_P(PunycodeLabels, SpecialHostTest,
                         testing::Values(HostCase{"XN--FA-HIA.example", "xn--fa-hia.example"},
                                         HostCase{"xn--n3h", "xn--n3h"},
                                         HostCase{"xn--zca.xn--zca", "xn--zca.xn--zca"},
                                         // Not punycode, empty, or decoding to ASCII.
                                         HostCase{"xn--pokxncvks", nullptr}, HostCase{"xn--", nullptr},
                                         HostCase{"xn--abc-", nullptr},
                                         // Decodes to a capital letter, which a mapped name never holds.
                                         HostCase{"xn--wca", nullptr},
                                         // Decodes to a lone zero-width joiner.
                                         HostCase{"xn--1ug", nullptr}));

INSTANTIATE_TEST_SUITE_P(RightToLeftNames, SpecialHostTest,
                         testing::Values(HostCase{"a.\xD7\x90", "a.xn--4db"},
                                         HostCase{"\xD7\x90\xE2\x98\x83\xD7\x90", "xn--4dba248v"},
                                         // In a name with a right-to-left label, every label must start with
                                         // a letter and must not end in a symbol.
                                         HostCase{"1.\xD7\x90", nullptr}, HostCase{"a-.\xD7\x90", nullptr},
                                         HostCase{"\xD7\x90\xE2\x98\x83", nullptr},
                                         HostCase{"\xD9\xA1\xD9\xA2", nullptr}));

INSTANTIATE_TEST_SUITE_P(
    Ipv4, SpecialHostTest,
    testing::Values(
        HostCase{"127.0.0.1", "127.0.0.1"}, HostCase{"0x7f.1", "127.0.0.1"},
        HostCase{"2130706433", "127.0.0.1"}, HostCase{"0177.0.0.1", "127.0.0.1"},
        HostCase{"1.2.3.4.", "1.2.3.4"}, HostCase{"0X7F.0.0.0x1", "127.0.0.1"},
        HostCase{"\xEF\xBC\x91\xEF\xBC\x8E\xEF\xBC\x92\xEF\xBC\x8E\xEF\xBC\x93\xEF\xBC\x8E\xEF\xBC\x94",
                 "1.2.3.4"},
        HostCase{"4294967295", "255.255.255.255"}, HostCase{"4294967296", nullptr},
        HostCase{"0x100000000", nullptr}, HostCase{"99999999999999999999999", nullptr},
        HostCase{"1.2.3.4.5", nullptr}, HostCase{"256.0.0.1", nullptr}, HostCase{"1.2.3.09", nullptr},
        HostCase{"example.1", nullptr}, HostCase{"1.2..3", nullptr},
        // Only a numeric last label makes a host an address.
        HostCase{"1.2.3.example", "1.2.3.example"}));

INSTANTIATE_TEST_SUITE_P(
    Ipv6, SpecialHostTest,
    testing::Values(
        HostCase{"[0:0:0:0:0:0:0:1]", "[::1]"}, HostCase{"[::]", "[::]"}, HostCase{"[1::]", "[1::]"},
        HostCase{"[A:B::C]", "[a:b::c]"}, HostCase{"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"},
        HostCase{"[1:0:0:2:0:0:3:4]", "[1::2:0:0:3:4]"}, HostCase{"[1:2:3:4:5:6:7:0]", "[1:2:3:4:5:6:7:0]"},
        HostCase{"[::ffff:192.168.0.1]", "[::ffff:c0a8:1]"}, HostCase{"[0001:0002::00ff]", "[1:2::ff]"},
        HostCase{"[1:2:3:4:5:6:7:8:9]", nullptr}, HostCase{"[::1::]", nullptr}, HostCase{"[1:2]", nullptr},
        HostCase{"[12345::]", nullptr}, HostCase{"[::1.2.3]", nullptr}, HostCase{"[::1.2.3.04]", nullptr},
        HostCase{"[1:2:3:4:5:6:7:1.2.3.4]", nullptr}, HostCase{"[::1", nullptr}, HostCase{"[1:]", nullptr},
        HostCase{"[]", nullptr}));

TEST(OpaqueHost, KeepsCaseAndPercentEncodesNonAscii) {
    const Result<Host> host = parse_host("Auth\xC3\xB1%zz", true);
    ASSERT_TRUE(host) << host.error();
    EXPECT_EQ(host->kind, HostKind::Opaque);
    EXPECT_EQ(host->serialize(), "Auth%C3%B1%zz");
    EXPECT_EQ(parse_host("", true)->kind, HostKind::Empty);
    EXPECT_FALSE(parse_host("a^b", true));
    EXPECT_EQ(parse_host("[::1]", true)->kind, HostKind::Ipv6);
}

TEST(Utf8DecodeLossy, ReplacesEachMaximalInvalidSequence) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain \xE2\x82\xAC \xF0\x9F\x92\xA9", "plain \xE2\x82\xAC \xF0\x9F\x92\xA9"},
        {"a\x80"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        // A truncated sequence is one replacement.
        {"\xF0\x9F\x92", "\xEF\xBF\xBD"},
        {"\xE2\x82z", "\xEF\xBF\xBDz"},
        // Overlong forms, surrogates and values past U+10FFFF: one replacement per byte.
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xE0\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xFF", "\xEF\xBF\xBD"},
        // A byte order mark is an ordinary character here.
        {"\xEF\xBB\xBFx", "\xEF\xBB\xBFx"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(utf8_decode_lossy(input), expected);
}

} // namespace
} // namespace norv
