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
        if (auto value = env->get(ACCOUNT_URL_VARIABLE)) {
            return *value;
        }
    }
    return std::string("https://") + build::ACCOUNT_HOST;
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
    if (!url->query()) {
        href += "?";
    } else if (!url->query()->empty()) {
        href += "&";
    }
    href += form_urlencoded_serialize(
        {{"scheme", DEEP_LINK_SCHEME}, {"redirect", relay_callback_url()}, {"next", std::string(next)}});
    return href + fragment;
}

namespace {

bool is_sign_in_callback(const Url& url) {
    const std::string& scheme = url.scheme();
    if (scheme != "corvane" && !starts_with(scheme, "corvane-")) {
        return false;
    }
    if (!url.host_record() || url.hostname() != "auth") {
        return false;
    }
    return starts_with(url.pathname(), "/callback");
}

} // namespace

RelayLinkChoice choose_relay_link(const std::vector<std::string>& links) {
    std::vector<Url> callbacks;
    for (const auto& link : links) {
        auto url = parse_url(link);
        if (!url) {
            return {};
        }
        if (is_sign_in_callback(*url)) {
            callbacks.push_back(std::move(*url));
        }
    }
    if (callbacks.empty()) {
        return {};
    }
    RelayLinkChoice choice;
    choice.dropped = callbacks.size() - 1;
    for (const auto& [name, value] : form_urlencoded_parse(callbacks.back().query().value_or(""))) {
        if (name == "token") {
            if (!value.empty()) {
                choice.token = value;
            }
            break;
        }
    }
    return choice;
}

std::optional<std::string> relay_token_from_links(const std::vector<std::string>& links) {
    return choose_relay_link(links).token;
}

} // namespace norv
