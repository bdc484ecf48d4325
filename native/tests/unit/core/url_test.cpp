#include "core/form_urlencoded.hpp"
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

const std::string CONFORMANCE_FILE = std::string(NORV_SHARED_DIR) + "/testdata/whatwg-url/urltestdata.json";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The value of the "\uXXXX" escape at `at`, or -1 when there is none.
int escape_at(const std::string& text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int value = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = hex_value(text[i]);
        if (digit < 0) return -1;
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
            if (entry.is_object()) result.cases.push_back(entry);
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
    if (!entry.at("base").is_null()) base = parse_url(entry.at("base").get<std::string>());
    const bool expect_failure = entry.value("failure", false);
    if (base && !*base) {
        return expect_failure ? std::string() : "base did not parse: " + base->error();
    }
    const Result<Url> url = base ? parse_url(input, base->value()) : parse_url(input);
    if (expect_failure) {
        return url ? "parsed as " + printable(url->href()) + " but should fail" : std::string();
    }
    if (!url) return "failed with \"" + url.error() + "\"";

    std::ostringstream mismatches;
    const auto compare = [&](const char* field, const std::string& actual) {
        if (!entry.contains(field)) return;
        const std::string expected = entry.at(field).get<std::string>();
        if (actual != expected)
            mismatches << "\n    " << field << ": got " << printable(actual) << ", want " << printable(expected);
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

INSTANTIATE_TEST_SUITE_P(UrlTestData, UrlConformanceCase, testing::Range<std::size_t>(0, conformance().cases.size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return "case_" + std::to_string(info.param);
                         });

} // namespace
} // namespace norv
