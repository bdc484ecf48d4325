#include "commands/external_url.hpp"

#include "build_settings.hpp"
#include "core/url.hpp"

#include <array>

namespace norv {

namespace {

constexpr std::array<const char*, 4> ALLOWLIST_VARIABLES = {"CORVANE_CONTROL_PLANE_URL", "CORVANE_AUTH_URL",
                                                            "CORVANE_DOCS_URL", "CORVANE_ACCOUNT_URL"};

bool is_allowed(const Url& url, const Environment& env) {
    const std::string host = url.hostname();
    if (url.scheme() == "http") {
        if (host == "localhost" || host == "127.0.0.1") {
            return true;
        }
        return external_url_allowlist(env).contains(host);
    }
    if (url.scheme() == "https") {
        return external_url_allowlist(env).contains(host);
    }
    return false;
}

// The page's "Report a problem" is a mailto address, which has no host to check. The one
// such address opened is a message to the built-in support address with at most a subject:
// the mail client only drafts it and the user still sends it. Other recipients, copies, a
// body and attachments (which some mail clients read from local files) are refused.
bool is_support_mail(const Url& url) {
    if (url.scheme() != "mailto" || !url.has_opaque_path() || url.pathname() != build::SUPPORT_ADDRESS ||
        url.fragment()) {
        return false;
    }
    const std::optional<std::string>& query = url.query();
    if (!query || query->empty()) {
        return true;
    }
    return query->starts_with("subject=") && query->find('&') == std::string::npos;
}

} // namespace

std::optional<std::string> next_allowlist_env_host(const Environment& env, std::size_t& index) {
    while (index < ALLOWLIST_VARIABLES.size()) {
        auto value = env.get(ALLOWLIST_VARIABLES[index++]);
        if (!value) {
            continue;
        }
        auto url = parse_url(*value);
        if (!url || !url->host_record() || url->hostname().empty()) {
            continue;
        }
        return url->hostname();
    }
    return std::nullopt;
}

std::set<std::string> external_url_allowlist(const Environment& env) {
    std::set<std::string> hosts = {build::ACCOUNT_HOST, build::DOCS_HOST, build::WEBSITE_HOST,
                                   build::ROOT_DOMAIN};
    std::size_t index = 0;
    while (auto host = next_allowlist_env_host(env, index)) {
        hosts.insert(*host);
    }
    return hosts;
}

Result<OrderedJson> open_external_url(App& app, const std::string& text) {
    auto url = parse_url(text);
    if (!url) {
        return make_error("Invalid URL: " + url.error());
    }
    if (!is_support_mail(*url) && (!url->host_record() || !is_allowed(*url, *app.platform().env))) {
        return make_error("URL host is not in the external allowlist");
    }
    auto opened = app.platform().opener->open_url(url->href());
    if (!opened) {
        return make_error("Failed to open browser: " + opened.error());
    }
    return OrderedJson(nullptr);
}

} // namespace norv
