#include "core/form_urlencoded.hpp"
#include "core/text.hpp"
#include "core/url.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace norv {
namespace {

const std::string CONFORMANCE_FILE = std::string(NORV_FIXTURES_DIR) + "/whatwg-url/urltestdata.json";

// The value of the "\uXXXX" escape at `at`, or -1 when there is none.
int escape_at(const std::string& text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    int value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_digit_value(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// The data holds strings with unpaired UTF-16 surrogates, which UTF-8 cannot carry. A browser
// turns each into U+FFFD before its parser sees the string, and the expected results say so;
// the same is done here to the escapes, which also lets the JSON reader accept the file.
std::string replace_lone_surrogates(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] != '\\') {
            out += text[i++];
            continue;
        }
        const int unit = escape_at(text, i);
        if (unit < 0) {
            // Any other escape is copied whole, so "\\u" is never read as a "\u" escape.
            out.append(text, i, 2);
            i += 2;
            continue;
        }
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        const int next = escape_at(text, i + 6);
        if (high && next >= 0xDC00 && next <= 0xDFFF) {
            out.append(text, i, 12);
            i += 12;
        } else if (high || low) {
            out += "\\uFFFD";
            i += 6;
        } else {
            out.append(text, i, 6);
            i += 6;
        }
    }
    return out;
}

struct Conformance {
    std::vector<nlohmann::json> cases;
    std::string load_error;
};

const Conformance& conformance() {
    static const Conformance loaded = [] {
        Conformance result;
        std::ifstream file(CONFORMANCE_FILE, std::ios::binary);
        if (!file) {
            result.load_error = "cannot read " + CONFORMANCE_FILE;
            return result;
        }
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        const nlohmann::json data = nlohmann::json::parse(replace_lone_surrogates(text), nullptr, false);
        if (data.is_discarded() || !data.is_array()) {
            result.load_error = CONFORMANCE_FILE + " is not a JSON array";
            return result;
        }
        // Strings in the array are section comments.
        for (const nlohmann::json& entry : data) {
            if (entry.is_object())
                result.cases.push_back(entry);
        }
        return result;
    }();
    return loaded;
}

std::string printable(const std::string& text) { return nlohmann::json(text).dump(-1, ' ', true); }

// Compares one case with what the parser makes of it; empty when they agree.
std::string check_case(const nlohmann::json& entry) {
    const std::string input = entry.at("input").get<std::string>();
    std::optional<Result<Url>> base;
    if (!entry.at("base").is_null())
        base = parse_url(entry.at("base").get<std::string>());
    const bool expect_failure = entry.value("failure", false);
    if (base && !*base) {
        return expect_failure ? std::string() : "base did not parse: " + base->error();
    }
    const Result<Url> url = base ? parse_url(input, base->value()) : parse_url(input);
    if (expect_failure) {
        return url ? "parsed as " + printable(url->href()) + " but should fail" : std::string();
    }
    if (!url)
        return "failed with \"" + url.error() + "\"";

    std::ostringstream mismatches;
    const auto compare = [&](const char* field, const std::string& actual) {
        if (!entry.contains(field))
            return;
        const std::string expected = entry.at(field).get<std::string>();
        if (actual != expected)
            mismatches << "\n    " << field << ": got " << printable(actual) << ", want "
                       << printable(expected);
    };
    compare("href", url->href());
    compare("protocol", url->protocol());
    compare("username", url->username());
    compare("password", url->password());
    compare("host", url->host());
    compare("hostname", url->hostname());
    compare("port", url->port());
    compare("pathname", url->pathname());
    compare("search", url->search());
    compare("hash", url->hash());
    compare("origin", url->origin());
    compare("searchParams", form_urlencoded_serialize(form_urlencoded_parse(url->query().value_or(""))));
    return mismatches.str();
}

TEST(UrlConformance, TheDataFileLoads) {
    EXPECT_EQ(conformance().load_error, "");
    EXPECT_FALSE(conformance().cases.empty());
}

class UrlConformanceCase : public testing::TestWithParam<std::size_t> {};

TEST_P(UrlConformanceCase, MatchesTheExpectedResult) {
    const nlohmann::json& entry = conformance().cases.at(GetParam());
    const std::string problem = check_case(entry);
    EXPECT_EQ(problem, "") << "input " << printable(entry.at("input").get<std::string>()) << " base "
                           << entry.at("base").dump(-1, ' ', true);
}

INSTANTIATE_TEST_SUITE_P(UrlTestData, UrlConformanceCase,
                         testing::Range<std::size_t>(0, conformance().cases.size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "case_" + std::to_string(info.param);
                         });

// What the shell reads from parsed URLs: the allowlist compares hosts, the Bridge discovery
// checks scheme, host, port, path, query and fragment, and the deep link reads host, path and
// query.
struct UrlParts {
    const char* input;
    const char* scheme;
    const char* hostname;
    const char* port;
    const char* pathname;
    const char* href;
};

class UrlPartsTest : public testing::TestWithParam<UrlParts> {};

TEST_P(UrlPartsTest, ExposesTheNormalisedParts) {
    const UrlParts& want = GetParam();
    const Result<Url> url = parse_url(want.input);
    ASSERT_TRUE(url) << url.error();
    EXPECT_EQ(url->scheme(), want.scheme);
    EXPECT_EQ(url->hostname(), want.hostname);
    EXPECT_EQ(url->port(), want.port);
    EXPECT_EQ(url->pathname(), want.pathname);
    EXPECT_EQ(url->href(), want.href);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, UrlPartsTest,
    testing::Values(
        // Host names are lower-cased, the port and user information never belong to them.
        UrlParts{"HTTP://LocalHost:3000/x", "http", "localhost", "3000", "/x", "http://localhost:3000/x"},
        UrlParts{"https://user:secret@Docs.Example.COM:8443/a?b#c", "https", "docs.example.com", "8443", "/a",
                 "https://user:secret@docs.example.com:8443/a?b#c"},
        UrlParts{"https://a@b@docs.example.com/", "https", "docs.example.com", "", "/",
                 "https://a%40b@docs.example.com/"},
        // International names become punycode.
        UrlParts{"https://M\xC3\xBC"
                 "nchen.example/",
                 "https", "xn--mnchen-3ya.example", "", "/", "https://xn--mnchen-3ya.example/"},
        // IPv6 addresses keep their brackets and are written in their shortest form.
        UrlParts{"http://[0:0:0:0:0:0:0:1]:5300/", "http", "[::1]", "5300", "/", "http://[::1]:5300/"},
        UrlParts{"http://127.0.0.1:5100", "http", "127.0.0.1", "5100", "/", "http://127.0.0.1:5100/"},
        // A scheme's default port is dropped.
        UrlParts{"http://localhost:80/", "http", "localhost", "", "/", "http://localhost/"},
        UrlParts{"https://example.com:443/", "https", "example.com", "", "/", "https://example.com/"},
        // Other schemes keep the host as written and have no default port.
        UrlParts{"corvane-norv://auth/callback?token=abc", "corvane-norv", "auth", "", "/callback",
                 "corvane-norv://auth/callback?token=abc"},
        UrlParts{"Corvane-Norv://Auth:80/callback/", "corvane-norv", "Auth", "80", "/callback/",
                 "corvane-norv://Auth:80/callback/"}));

TEST(Url, MailtoAndDataUrlsHaveNoHost) {
    for (const char* input : {"mailto:someone@example.com", "mailto:?to=a@b.example", "data:text/plain,hi",
                              "javascript:void(0)"}) {
        const Result<Url> url = parse_url(input);
        ASSERT_TRUE(url) << input << ": " << url.error();
        EXPECT_FALSE(url->host_record().has_value()) << input;
        EXPECT_EQ(url->hostname(), "") << input;
        EXPECT_TRUE(url->has_opaque_path()) << input;
        EXPECT_EQ(url->href(), input);
        EXPECT_EQ(url->origin(), "null");
    }
}

TEST(Url, TellsAnAbsentQueryOrFragmentFromAnEmptyOne) {
    const Result<Url> bare = parse_url("http://localhost:5300/");
    const Result<Url> marked = parse_url("http://localhost:5300/?#");
    ASSERT_TRUE(bare && marked);
    EXPECT_FALSE(bare->query().has_value());
    EXPECT_FALSE(bare->fragment().has_value());
    EXPECT_EQ(marked->query(), std::optional<std::string>(""));
    EXPECT_EQ(marked->fragment(), std::optional<std::string>(""));
    // The web's accessors show neither.
    EXPECT_EQ(marked->search(), "");
    EXPECT_EQ(marked->hash(), "");
    EXPECT_EQ(marked->href(), "http://localhost:5300/?#");
}

TEST(Url, RecordsTheHostKindAndPort) {
    const Result<Url> v6 = parse_url("http://[::1]:5300/");
    const Result<Url> v4 = parse_url("http://0x7f.1/");
    const Result<Url> name = parse_url("http://localhost/");
    ASSERT_TRUE(v6 && v4 && name);
    EXPECT_EQ(v6->host_record()->kind, HostKind::Ipv6);
    EXPECT_EQ(v6->port_number(), std::optional<std::uint16_t>(5300));
    EXPECT_EQ(v4->host_record()->kind, HostKind::Ipv4);
    EXPECT_EQ(v4->hostname(), "127.0.0.1");
    EXPECT_EQ(name->host_record()->kind, HostKind::Domain);
    EXPECT_EQ(name->host_record()->name, "localhost");
    EXPECT_FALSE(name->port_number().has_value());
}

TEST(Url, ResolvesRelativeReferencesAgainstABase) {
    const Result<Url> base = parse_url("https://account.example/auth/relay/start?x=1#f");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"../api/auth/relay/redeem", "https://account.example/auth/api/auth/relay/redeem"},
        {"/api/health", "https://account.example/api/health"},
        {"?y=2", "https://account.example/auth/relay/start?y=2"},
        {"#top", "https://account.example/auth/relay/start?x=1#top"},
        {"//docs.example/p", "https://docs.example/p"},
        {"", "https://account.example/auth/relay/start?x=1"},
        {"http://other.example", "http://other.example/"},
    };
    for (const auto& [input, href] : cases) {
        const Result<Url> url = parse_url(input, *base);
        ASSERT_TRUE(url) << input << ": " << url.error();
        EXPECT_EQ(url->href(), href) << input;
    }
}

// File URLs: drive letters, "localhost" and backslashes.
TEST(Url, ParsesFileUrls) {
    const Result<Url> base = parse_url("file:///tmp/mock/path");
    ASSERT_TRUE(base);
    const std::pair<const char*, const char*> cases[] = {
        {"file:c:\\foo\\bar.html", "file:///c:/foo/bar.html"},
        {"file://localhost/test", "file:///test"},
        {"file://LOCALHOST/x", "file:///x"},
        {"file://C|/m/", "file:///C:/m/"},
        {"file:///C:/a/../../..", "file:///C:/"},
        {"\\\\server\\file", "file://server/file"},
        {"file://example.net/C:/", "file://example.net/C:/"},
        {"..", "file:///tmp/"},
        {"file:a", "file:///tmp/mock/a"},
    };
    for (const auto& [input, href] : cases) {
        const Result<Url> url = parse_url(input, *base);
        ASSERT_TRUE(url) << input << ": " << url.error();
        EXPECT_EQ(url->href(), href) << input;
        EXPECT_EQ(url->origin(), "null") << input;
    }
    const Result<Url> no_base = parse_url("file:..");
    ASSERT_TRUE(no_base);
    EXPECT_EQ(no_base->href(), "file:///");
    EXPECT_EQ(no_base->host_record()->kind, HostKind::Empty);
}

// The shell shows these texts after "Invalid URL: ", so each failure names its cause.
TEST(Url, DescribesWhyAUrlIsInvalid) {
    const std::pair<const char*, const char*> cases[] = {
        {"not a url", "relative URL without a base"},
        {"", "relative URL without a base"},
        {"http://", "empty host"},
        {"http://user@/x", "empty host"},
        {"http://:80/", "empty host"},
        {"http://host:12a/", "invalid port number"},
        {"http://host:99999/", "port number out of range"},
        {"http://1.2.3.256/", "invalid IPv4 address"},
        {"http://1.2.3.4.5/", "invalid IPv4 address"},
        {"http://[::1/", "invalid IPv6 address"},
        {"http://[1:2:3]/", "invalid IPv6 address"},
        {"http://exa mple.com/", "invalid domain character"},
        {"https://a<b/", "invalid domain character"},
        {"http://%25/", "invalid domain character"},
        {"sc://a b/", "invalid host character"},
        {"http://\xC2\xAD/", "empty host"},
    };
    for (const auto& [input, message] : cases) {
        const Result<Url> url = parse_url(input);
        ASSERT_FALSE(url) << input << " parsed as " << url->href();
        EXPECT_EQ(url.error(), message) << input;
    }
    const Result<Url> punycode = parse_url("http://xn--pokxncvks/");
    ASSERT_FALSE(punycode);
    EXPECT_TRUE(punycode.error().starts_with("invalid international domain name")) << punycode.error();
}

TEST(Url, RefusesARelativeUrlAgainstABaseWithAnOpaquePath) {
    const Result<Url> base = parse_url("mailto:a@b.example");
    ASSERT_TRUE(base);
    EXPECT_FALSE(parse_url("x", *base));
    const Result<Url> fragment = parse_url("#top", *base);
    ASSERT_TRUE(fragment) << fragment.error();
    EXPECT_EQ(fragment->href(), "mailto:a@b.example#top");
}

// Input that is not valid UTF-8 is read as if each bad sequence were U+FFFD.
TEST(Url, ReadsInvalidUtf8AsReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://example.com/\xFF\xFE", "http://example.com/%EF%BF%BD%EF%BF%BD"},
        {"http://example.com/?q=\xE2\x82", "http://example.com/?q=%EF%BF%BD"},
        {"http://example.com/#\xC0\xAF", "http://example.com/#%EF%BF%BD%EF%BF%BD"},
        {"sc://h\xF0\x9F\x92/", "sc://h%EF%BF%BD/"},
        {"http://u\xED\xA0\x80@example.com/", "http://u%EF%BF%BD%EF%BF%BD%EF%BF%BD@example.com/"},
    };
    for (const auto& [input, href] : cases) {
        const Result<Url> url = parse_url(input);
        ASSERT_TRUE(url) << printable(href) << ": " << url.error();
        EXPECT_EQ(url->href(), href);
    }
    // U+FFFD is not allowed in a domain.
    EXPECT_FALSE(parse_url("http://ex\xFF"
                           "ample.com/"));
    EXPECT_FALSE(parse_url("http://%FF/"));
}

TEST(Url, KeepsEmbeddedNulsOutOfHosts) {
    EXPECT_FALSE(parse_url(std::string("http://a\0b/", 11)));
    EXPECT_FALSE(parse_url("http://a%00b/"));
    const Result<Url> path = parse_url(std::string("http://a/\0x", 11));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->pathname(), "/%00x");
}

} // namespace
} // namespace norv
