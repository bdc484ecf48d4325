/*
 * Declares the shell's compiled-in identity constants and the plain structs that carry its
 * configuration. make_app_config, make_package_info and make_csp fill these structs, and
 * parse_semver supplies PackageInfo::version from version_text. The structs keep no invariants of
 * their own; the defaults below apply to any field a builder leaves unset.
 */
#pragma once

#include "core/json.hpp"

#include <optional>
#include <string>
#include <vector>

namespace norv {

inline constexpr const char* PRODUCT_NAME = "Norv";
inline constexpr const char* MAIN_BINARY_NAME = "Norv";
// Must parse with parse_semver, or building the application context fails.
inline constexpr const char* APP_VERSION = "0.2.0-beta.1";
inline constexpr const char* APP_IDENTIFIER = "health.corvane.norv";
inline constexpr const char* MAIN_WINDOW_LABEL = "main";
inline constexpr const char* DEEP_LINK_SCHEME = "corvane-norv";
inline constexpr const char* DEV_SERVER_URL = "http://localhost:3101/";

struct SemanticVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string pre_release;
    std::string build;
};

// Parses "MAJOR.MINOR.PATCH[-PRE][+BUILD]".
std::optional<SemanticVersion> parse_semver(const std::string& text);

struct PackageInfo {
    std::string name;
    // Left at zero by make_package_info; it is filled from version_text when the context is built.
    SemanticVersion version;
    std::string version_text;
    std::string authors;
    std::string description;
    std::string package_name;
};

enum class TitleBarStyle { Visible, Transparent, Overlay };

struct WindowConfig {
    std::string label;
    std::string url; // the packed page path
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool decorations = true;
    TitleBarStyle title_bar_style = TitleBarStyle::Visible;
    bool resizable = true;
    bool visible = true;
    bool focus = true;
};

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};

// Directives keep their insertion order, which to_string reproduces.
struct ContentSecurityPolicy {
    std::vector<CspDirective> directives;

    std::string to_string() const;
    // A copy with `sources` appended to the directive `name`.
    ContentSecurityPolicy with_sources(const std::string& name,
                                       const std::vector<std::string>& sources) const;
};

struct AppConfig {
    std::string product_name;
    std::string identifier;
    // The context builder requires exactly one entry here.
    std::vector<WindowConfig> windows;
    ContentSecurityPolicy production_csp;
    ContentSecurityPolicy development_csp;
    std::string dev_url;
    std::string frontend_dist;
    OrderedJson plugins; // settings per component
    bool global_interface = true;
    std::vector<std::string> bundle_icons;
};

ContentSecurityPolicy make_csp(bool development);
AppConfig make_app_config();
PackageInfo make_package_info();

} // namespace norv
