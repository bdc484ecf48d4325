/*
 * Builds the account service's URLs and picks the sign-in token out of deep links. The base URL is
 * the environment override or the build's host; the start URL adds the deep-link scheme, the
 * callback and the page to return to. choose_relay_link scans the links from newest to oldest,
 * keeps the first token it meets and counts every link it passes over.
 */
#include "relay/relay_url.hpp"

#include "app_config.hpp"
#include "build_settings.hpp"
#include "core/form_urlencoded.hpp"
#include "core/text.hpp"
#include "core/url.hpp"

#include <vector>

namespace norv {

std::string account_base_url(const Environment* env) {
    if (env) {
        // The override is taken as it stands; a bad value shows up later as "Invalid account URL"
        // from build_relay_url.
        if (auto value = env->get(ACCOUNT_URL_VARIABLE)) {
            return *value;
        }
    }
    // Reached with a null environment or with the variable unset.
    return std::string("https://") + build::ACCOUNT_HOST;
}

std::string account_host(const Environment* env) {
    auto url = parse_url(account_base_url(env));
    // A base that does not parse gives an empty host.
    return url ? url->hostname() : std::string();
}

std::string relay_callback_url() { return std::string(DEEP_LINK_SCHEME) + "://auth/callback"; }

Result<std::string> build_relay_url(std::string_view base, std::string_view next) {
    auto url = parse_url(std::string(base) + RELAY_START_PATH);
    if (!url) {
        return make_error("Invalid account URL: " + url.error());
    }
    std::string href = url->href();
    std::string fragment;
    if (url->fragment()) {
        fragment = "#" + *url->fragment();
        href.resize(href.size() - fragment.size());
    }
    // With no query a "?" is added; a present but empty query (a trailing "?") needs nothing; an
    // existing one gets "&".
    if (!url->query()) {
        href += "?";
    } else if (!url->query()->empty()) {
        href += "&";
    }
    // Values are form-encoded, so a `next` of "/a b" is sent as "%2Fa+b".
    href += form_urlencoded_serialize(
        {{"scheme", DEEP_LINK_SCHEME}, {"redirect", relay_callback_url()}, {"next", std::string(next)}});
    return href + fragment;
}

namespace {

bool is_sign_in_callback(const Url& url) {
    const std::string& scheme = url.scheme();
    // Accepts the fixed scheme or any scheme that starts with it followed by a dash.
    if (scheme != "corvane" && !starts_with(scheme, "corvane-")) {
        return false;
    }
    // The host must be exactly "auth"; a URL with no host is rejected.
    if (!url.host_record() || url.hostname() != "auth") {
        return false;
    }
    // A prefix test, so any path that starts with "/callback" passes.
    return starts_with(url.pathname(), "/callback");
}

} // namespace

RelayLinkChoice choose_relay_link(const std::vector<std::string>& links) {
    RelayLinkChoice choice;
    // Walks from the newest link back, so the first usable one met is the one redeemed.
    for (auto link = links.rbegin(); link != links.rend(); ++link) {
        // Only links that fail to parse count as malformed; links that parse but are not sign-in
        // callbacks are skipped without being counted.
        auto url = parse_url(*link);
        if (!url) {
            ++choice.malformed;
            continue;
        }
        if (!is_sign_in_callback(*url)) {
            continue;
        }
        std::optional<std::string> token;
        // Only the first `token` parameter counts: if its value is empty, the link is tokenless
        // even when a later `token` has a value.
        for (const auto& [name, value] : form_urlencoded_parse(url->query().value_or(""))) {
            if (name == "token") {
                if (!value.empty()) {
                    token = value;
                }
                break;
            }
        }
        if (!token) {
            ++choice.tokenless;
        } else if (choice.token) {
            ++choice.dropped;
        } else {
            choice.token = std::move(token);
        }
    }
    return choice;
}

std::optional<std::string> relay_token_from_links(const std::vector<std::string>& links) {
    // Keeps only the chosen token and discards the counts.
    return choose_relay_link(links).token;
}

} // namespace norv
