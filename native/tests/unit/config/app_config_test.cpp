/*
 * Checks static app configuration: the content security policy from make_csp for production and
 * development, page hashes added to a single directive, the one window and identity from
 * make_app_config, version parsing when the app context is built, and converting icon bitmaps to
 * RGBA.
 */
#include "app_config.hpp"
#include "app_context.hpp"
#include "build_settings.hpp"
#include "capabilities.hpp"
#include "window_icon.hpp"

#include <gtest/gtest.h>

using namespace norv;

TEST(AppConfig, ProductionPolicyIsBuiltExactly) {
    // The expected text takes the account host and auth provider domain from build settings, and
    // directive order and separators are compared exactly.
    const std::string expected = std::string("default-src 'self'; connect-src 'self' http://localhost:* "
                                             "http://127.0.0.1:* http://localhost:5100 http://localhost:5050 "
                                             "http://localhost:5000 https://") +
                                 build::ACCOUNT_HOST + " https://*." + build::AUTH_PROVIDER_DOMAIN +
                                 " ws://localhost:* ws://127.0.0.1:*; script-src 'self'; style-src 'self' "
                                 "'unsafe-inline'; img-src 'self' data: "
                                 "blob:; font-src 'self' data:";
    EXPECT_EQ(make_csp(false).to_string(), expected);
}

TEST(AppConfig, DevelopmentPolicyDiffersOnlyInScriptSrc) {
    std::string production = make_csp(false).to_string();
    std::string development = make_csp(true).to_string();
    // 17 is the length of "script-src 'self'". Swapping it for the unsafe-inline form must turn
    // the production text into the development text exactly.
    production.replace(production.find("script-src 'self'"), 17, "script-src 'self' 'unsafe-inline'");
    EXPECT_EQ(production, development);
}

TEST(AppConfig, PageHashesAreAddedToScriptSrcOnly) {
    auto policy = make_csp(false).with_sources("script-src", {"'sha256-abc'", "'sha256-def'"}).to_string();
    EXPECT_NE(policy.find("script-src 'self' 'sha256-abc' 'sha256-def'; style-src"), std::string::npos);
    // find equal to rfind means the hash appears only once, so no other directive received it.
    EXPECT_EQ(policy.find("'sha256-abc'"), policy.rfind("'sha256-abc'"));
}

TEST(AppConfig, TheOneWindowAndIdentity) {
    auto config = make_app_config();
    ASSERT_EQ(config.windows.size(), 1u);
    const auto& window = config.windows.front();
    EXPECT_EQ(window.label, "main");
    EXPECT_EQ(window.title, "Norv by Corvane Health");
    // Tying the four sizes compares width, height and both minimums in one check.
    EXPECT_EQ(std::tie(window.width, window.height, window.min_width, window.min_height),
              std::make_tuple(1280, 800, 1024, 700));
    EXPECT_FALSE(window.decorations);
    EXPECT_EQ(config.identifier, "health.corvane.norv");
    // dump pins the exact deep-link plugin configuration text, including its single scheme.
    EXPECT_EQ(config.plugins["deep-link"].dump(), R"({"desktop":{"schemes":["corvane-norv"]}})");
}

// The context is built from an empty asset table. The version text is split into 0, 2, 0 with
// pre-release beta.1 and no build part, and the context has no default window icon.
TEST(AppContext, VersionIsParsedWhenTheContextIsBuilt) {
    static const AssetTable assets;
    auto context = build_app_context(assets);
    ASSERT_TRUE(context);
    const auto& version = (*context)->package.version;
    EXPECT_EQ(std::tie(version.major, version.minor, version.patch), std::make_tuple(0, 2, 0));
    EXPECT_EQ(version.pre_release, "beta.1");
    EXPECT_EQ(version.build, "");
    EXPECT_EQ((*context)->package.version_text, "0.2.0-beta.1");
    EXPECT_FALSE((*context)->default_window_icon.has_value());
}

TEST(SemVer, RejectsMalformedVersions) {
    // Rejected are fewer or more than three parts, a leading zero, non-digit parts and an empty
    // pre-release. The last line shows that both pre-release and build metadata are accepted
    // together.
    for (const char* text : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "a.b.c"}) {
        EXPECT_FALSE(parse_semver(text).has_value()) << text;
    }
    EXPECT_TRUE(parse_semver("10.20.30-rc.1+build.5").has_value());
}

TEST(WindowIcon, SwapsBlueAndRedAndKeepsAlpha) {
    const std::vector<std::uint8_t> color = {10, 20, 30, 255, 1, 2, 3, 128};
    // Two pixels of four bytes each. The first and third bytes swap and the fourth is kept, so
    // 10,20,30,255 becomes 30,20,10,255.
    auto image = icon_bitmaps_to_rgba(color, {}, 2, 1, 1, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{30, 20, 10, 255, 3, 2, 1, 128}));
}

// Every fourth color byte is zero here, so the mask sets alpha: a zero mask gives 255 and a 255
// mask gives 0.
TEST(WindowIcon, WithoutAlphaTheMaskDecidesTransparency) {
    const std::vector<std::uint8_t> color = {10, 20, 30, 0, 1, 2, 3, 0};
    const std::vector<std::uint8_t> mask = {0, 0, 0, 0, 255, 255, 255, 0};
    auto image = icon_bitmaps_to_rgba(color, mask, 2, 1, 1, true);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->rgba, (std::vector<std::uint8_t>{30, 20, 10, 255, 3, 2, 1, 0}));
}

TEST(WindowIcon, MonochromeAndShortReadsFail) {
    // A false last argument gives the monochrome error without reading any bytes. icon_dimension
    // maps zero and negative values to 32 and passes positive ones through.
    auto mono = icon_bitmaps_to_rgba({}, {}, 32, 32, 32, false);
    ASSERT_FALSE(mono);
    EXPECT_EQ(mono.error(), "monochrome icons are not supported");
    std::vector<std::uint8_t> color(4 * 4 * 4, 255);
    EXPECT_FALSE(icon_bitmaps_to_rgba(color, {}, 4, 4, 3, true));
    EXPECT_EQ(icon_dimension(0), 32);
    EXPECT_EQ(icon_dimension(-5), 32);
    EXPECT_EQ(icon_dimension(48), 48);
}
