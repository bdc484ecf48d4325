/*
 * Builds the shell's fixed configuration and checks version text. parse_semver cuts off the build
 * and pre-release suffixes, then reads the three numeric parts through parse_number, which refuses
 * any text that from_chars reads only in part. make_csp assembles ContentSecurityPolicy values,
 * and to_string flattens them into a header string. with_sources makes widened copies and leaves
 * the original untouched. make_app_config and make_package_info fill plain structs that the caller
 * checks afterwards.
 */
#include "app_config.hpp"

#include "build_settings.hpp"

#include <charconv>

namespace norv {

namespace {

std::optional<int> parse_number(std::string_view text) {
    int value = 0;
    // Empty parts and multi-digit parts that start with '0' are refused, so "01" fails while "0"
    // passes.
    if (text.empty() || (text.size() > 1 && text[0] == '0')) {
        return std::nullopt;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Out-of-range values fail, and so do trailing characters: in "3x", from_chars stops at 'x',
    // so end falls short of the text's end.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<SemanticVersion> parse_semver(const std::string& text) {
    SemanticVersion version;
    std::string_view rest = text;
    // The '+' is cut first, so a '-' inside the build text is never taken for a pre-release. For
    // "0.2.0-beta.1", build stays empty, pre_release becomes "beta.1" and rest is "0.2.0".
    if (auto plus = rest.find('+'); plus != std::string_view::npos) {
        version.build = std::string(rest.substr(plus + 1));
        rest = rest.substr(0, plus);
    }
    if (auto dash = rest.find('-'); dash != std::string_view::npos) {
        version.pre_release = std::string(rest.substr(dash + 1));
        if (version.pre_release.empty()) {
            return std::nullopt;
        }
        rest = rest.substr(0, dash);
    }
    int* parts[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        auto dot = rest.find('.');
        if ((i < 2) == (dot == std::string_view::npos)) {
            return std::nullopt;
        }
        auto number = parse_number(rest.substr(0, dot));
        if (!number) {
            return std::nullopt;
        }
        *parts[i] = *number;
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    return version;
}

std::string ContentSecurityPolicy::to_string() const {
    std::string out;
    for (const auto& directive : directives) {
        // Directives are joined by "; " and sources by single spaces. For example, default-src
        // 'self' followed by img-src 'self' data: gives "default-src 'self'; img-src 'self'
        // data:".
        if (!out.empty()) {
            out += "; ";
        }
        out += directive.name;
        for (const auto& source : directive.sources) {
            out += ' ';
            out += source;
        }
    }
    return out;
}

ContentSecurityPolicy ContentSecurityPolicy::with_sources(const std::string& name,
                                                          const std::vector<std::string>& sources) const {
    ContentSecurityPolicy copy = *this;
    // Every directive with a matching name is extended. A name that is not present adds nothing,
    // so the copy then equals the original.
    for (auto& directive : copy.directives) {
        if (directive.name == name) {
            directive.sources.insert(directive.sources.end(), sources.begin(), sources.end());
        }
    }
    return copy;
}

ContentSecurityPolicy make_csp(bool development) {
    std::vector<std::string> script_src = {"'self'"};
    // Only the development policy allows inline scripts.
    if (development) {
        script_src.emplace_back("'unsafe-inline'");
    }
    return ContentSecurityPolicy{{
        {"default-src", {"'self'"}},
        {"connect-src",
         {"'self'", "http://localhost:*", "http://127.0.0.1:*", "http://localhost:5100",
          "http://localhost:5050", "http://localhost:5000", std::string("https://") + build::ACCOUNT_HOST,
          std::string("https://*.") + build::AUTH_PROVIDER_DOMAIN,
          // WebKit does not let an http source cover the WebSocket of the Bridge's realtime
          // hub, so the loopback WebSocket origins are named as well.
          "ws://localhost:*", "ws://127.0.0.1:*"}},
        {"script-src", script_src},
        {"style-src", {"'self'", "'unsafe-inline'"}},
        {"img-src", {"'self'", "data:", "blob:"}},
        {"font-src", {"'self'", "data:"}},
    }};
}

AppConfig make_app_config() {
    AppConfig config;
    config.product_name = PRODUCT_NAME;
    config.identifier = APP_IDENTIFIER;
    WindowConfig window;
    window.label = MAIN_WINDOW_LABEL;
    window.url = "index.html";
    window.title = "Norv by Corvane Health";
    window.width = 1280;
    window.height = 800;
    window.min_width = 1024;
    window.min_height = 700;
    window.decorations = false;
    window.title_bar_style = TitleBarStyle::Overlay;
    config.windows.push_back(window);
    config.production_csp = make_csp(false);
    config.development_csp = make_csp(true);
    config.dev_url = DEV_SERVER_URL;
    config.frontend_dist = "../out";
    config.plugins = OrderedJson::object();
    config.plugins["deep-link"] = {{"desktop", {{"schemes", {DEEP_LINK_SCHEME}}}}};
    config.global_interface = true;
    config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    return config;
}

PackageInfo make_package_info() {
    PackageInfo info;
    info.name = PRODUCT_NAME;
    info.version_text = APP_VERSION;
    info.authors = "Corvane Health";
    info.description = "Norv by Corvane Health";
    info.package_name = "norv-desktop";
    return info;
}

} // namespace norv
