#include "build_settings.hpp"
#include "commands/external_url.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

using namespace norv;
using norv::testing::TestApp;

namespace {

struct UrlCase {
    std::string url;
    std::map<std::string, std::string> env;
    std::optional<std::string> opened; // what reaches the opener, or nothing when refused
    // The prefix the refusal message must start with; it is empty for accepted cases.
    std::string error;
};

// The docs host and support address come from build settings, so the table follows whatever the
// build sets.
const std::string DOCS = build::DOCS_HOST;
const std::string NOT_ALLOWED = "URL host is not in the external allowlist";
const std::string SUPPORT = build::SUPPORT_ADDRESS;

} // namespace

class ExternalUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(ExternalUrl, OpensOnlyWhatTheRuleAllows) {
    TestApp t;
    for (const auto& [name, value] : GetParam().env) {
        t.fixture.env.set(name, value);
    }
    auto answer = t.call("open_external_url", Json{{"url", GetParam().url}});
    // An accepted URL must reach the opener exactly once, in the normalized form given. A refused
    // one only has to start with the expected prefix, since "Invalid URL: " is followed by parser
    // detail.
    if (GetParam().opened) {
        EXPECT_TRUE(answer.success) << answer.value;
        EXPECT_EQ(t.fixture.opener.opened, std::vector<std::string>{*GetParam().opened});
    } else {
        EXPECT_FALSE(answer.success);
        EXPECT_EQ(answer.value.get<std::string>().substr(0, GetParam().error.size()), GetParam().error);
        EXPECT_TRUE(t.fixture.opener.opened.empty());
    }
}

// The host is lowercased before opening. https to localhost is allowed only when the auth URL
// variable names localhost, and that holds whatever scheme and port the variable uses. Subdomains
// of the docs host are refused, while userinfo is allowed. An environment docs URL allows its host
// on any port, and an unparsable value adds nothing. mailto is refused with extra recipients, cc,
// body or attach.
INSTANTIATE_TEST_SUITE_P(
    Table, ExternalUrl,
    ::testing::Values(
        UrlCase{"http://localhost:3000/x", {}, "http://localhost:3000/x", ""},
        UrlCase{"http://127.0.0.1:5100/", {}, "http://127.0.0.1:5100/", ""},
        UrlCase{"http://LOCALHOST/a", {}, "http://localhost/a", ""},
        UrlCase{"https://localhost/a", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"https://localhost/a",
                {{"CORVANE_AUTH_URL", "http://localhost:9999/x"}},
                "https://localhost/a",
                ""},
        UrlCase{"https://" + DOCS + "/guide", {}, "https://" + DOCS + "/guide", ""},
        UrlCase{"https://sub." + DOCS + "/guide", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"https://user:pw@" + DOCS + "/", {}, "https://user:pw@" + DOCS + "/", ""},
        UrlCase{"mailto:someone@" + DOCS, {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"mailto:" + SUPPORT, {}, "mailto:" + SUPPORT, ""},
        UrlCase{"mailto:" + SUPPORT + "?subject=Norv%3A%20help",
                {},
                "mailto:" + SUPPORT + "?subject=Norv%3A%20help",
                ""},
        UrlCase{"mailto:" + SUPPORT + "?subject=x&attach=/etc/passwd", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"mailto:" + SUPPORT + "?body=x", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"mailto:" + SUPPORT + ",someone@example.org", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"mailto:someone@example.org?cc=" + SUPPORT, {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"file:///etc/passwd", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"ftp://" + DOCS + "/", {}, std::nullopt, NOT_ALLOWED},
        UrlCase{"https://docs.example.org:8443/any",
                {{"CORVANE_DOCS_URL", "https://docs.example.org:9000/path"}},
                "https://docs.example.org:8443/any",
                ""},
        UrlCase{"https://evil.example/", {{"CORVANE_DOCS_URL", "not a url"}}, std::nullopt, NOT_ALLOWED},
        UrlCase{"/relative/path", {}, std::nullopt, "Invalid URL: "},
        UrlCase{"https://exa mple.com/", {}, std::nullopt, "Invalid URL: "}));

// fail_with makes the opener return an error, which comes back wrapped as "Failed to open browser:
// ", after the allowed URL was handed to the opener.
TEST(ExternalUrlOpener, TheOpenersFailureIsReportedAfterItWasTried) {
    TestApp t;
    t.fixture.opener.fail_with = "no browser";
    auto answer = t.call("open_external_url", Json{{"url", "http://localhost:1/"}});
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value, Json("Failed to open browser: no browser"));
}

// With no variables set the list holds four hosts. Two variables naming the same host in different
// case add only one, giving five. next_allowlist_env_host advances index and yields each
// lowercased host, the duplicate included, then nullopt when the variables run out.
TEST(ExternalUrlAllowlist, ReadsTheEnvironmentAfreshOnEveryCall) {
    headless::Environment env;
    EXPECT_EQ(external_url_allowlist(env).size(), 4u);
    env.set("CORVANE_CONTROL_PLANE_URL", "https://cp.example.net");
    env.set("CORVANE_ACCOUNT_URL", "https://CP.example.net/x");
    auto hosts = external_url_allowlist(env);
    EXPECT_TRUE(hosts.contains("cp.example.net"));
    EXPECT_EQ(hosts.size(), 5u);
    std::size_t index = 0;
    EXPECT_EQ(next_allowlist_env_host(env, index), "cp.example.net");
    EXPECT_EQ(next_allowlist_env_host(env, index), "cp.example.net");
    EXPECT_EQ(next_allowlist_env_host(env, index), std::nullopt);
}
