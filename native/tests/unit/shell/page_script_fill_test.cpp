// The values the shell writes into its injected scripts: the run key stays inside its literal,
// and the account host, which comes from the environment, can only ever be a plain string.
#include "page_scripts.hpp"
#include "shell/page_script_fill.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace norv;

namespace {

const std::string KEY = "0123456789abcdef0123456789abcdef";

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
        ++count;
    }
    return count;
}

TEST(PageScriptFill, TheCoreScriptCarriesTheKeyAndTheHost) {
    const auto& scripts = page_scripts();
    ASSERT_FALSE(scripts.empty());
    const std::string filled = fill_page_script(scripts.front().source, PageScriptFill{KEY, "127.0.0.1"});
    EXPECT_EQ(occurrences(filled, "var RUN_KEY = \"" + KEY + "\";"), 1U);
    EXPECT_EQ(occurrences(filled, "var ACCOUNT_HOST = \"127.0.0.1\";"), 1U);
    EXPECT_EQ(occurrences(filled, "__NORV_RUN_KEY__"), 0U);
    EXPECT_EQ(occurrences(filled, "__NORV_ACCOUNT_HOST__"), 0U);
    EXPECT_NE(filled.find("accountHost: ACCOUNT_HOST"), std::string::npos);
}

TEST(PageScriptFill, TheHostIsAlwaysOneStringLiteral) {
    struct Case {
        std::string host;
        std::string literal;
    };
    const Case cases[] = {
        {"account.corvane.health", R"("account.corvane.health")"},
        {"[::1]", R"("[::1]")"},
        {"", R"("")"},
        // Quote marks and backslashes cannot end the literal or start an escape of their own.
        {R"(a";alert(1);")", R"("a\";alert(1);\"")"},
        {R"(a\)", R"("a\\")"},
        // Line breaks and other control characters are escaped, not written raw.
        {"a\nb\x01", R"("a\nb\u0001")"},
        // Bytes that are not UTF-8 cannot break the script's text.
        {"a\xff", "\"a\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fill_page_script("var h = \"__NORV_ACCOUNT_HOST__\";", PageScriptFill{KEY, c.host}),
                  "var h = " + c.literal + ";")
            << c.host;
    }
}

TEST(PageScriptFill, AFilledValueIsNeverFilledAgain) {
    const std::string source =
        "k = \"__NORV_RUN_KEY__\"; h = \"__NORV_ACCOUNT_HOST__\"; k2 = \"__NORV_RUN_KEY__\";";
    // A host naming the key's placeholder must not pull the run key out of its closure.
    EXPECT_EQ(fill_page_script(source, PageScriptFill{KEY, "__NORV_RUN_KEY__"}),
              "k = \"" + KEY + "\"; h = \"__NORV_RUN_KEY__\"; k2 = \"" + KEY + "\";");
    // Without quotes around it the host's placeholder is not a literal to replace.
    EXPECT_EQ(fill_page_script("h = __NORV_ACCOUNT_HOST__;", PageScriptFill{KEY, "x"}),
              "h = __NORV_ACCOUNT_HOST__;");
}

} // namespace
