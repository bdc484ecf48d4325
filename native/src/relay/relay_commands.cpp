/*
 * Two page commands for relay sign-in. start_relay builds the account service's start URL and
 * opens it in the browser. complete_relay redeems a token and returns the session as JSON.
 */
#include "relay/relay_commands.hpp"
#include "relay/redeem.hpp"
#include "relay/relay_url.hpp"
#include "session/session.hpp"

namespace norv {

Result<OrderedJson> start_relay(const AppHandle& app, const std::optional<std::string>& redirect_after) {
    // With no redirect given, the page asks to return to "/".
    auto url = build_relay_url(account_base_url(app->platform().env), redirect_after.value_or("/"));
    if (!url) {
        return make_error(url.error());
    }
    if (!app->platform().opener) {
        return make_error("Failed to open browser: no URL opener is available");
    }
    auto opened = app->platform().opener->open_url(*url);
    if (!opened) {
        return make_error("Failed to open browser: " + opened.error());
    }
    // Success carries no data, so the page receives JSON null.
    return OrderedJson(nullptr);
}

Result<OrderedJson> complete_relay(const AppHandle& app, const std::string& token) {
    // Unlike the deep-link path, a failure goes back to the caller; it is not stored in the auth
    // state, and no window is raised.
    auto tokens = redeem_relay_token(*app, token);
    if (!tokens) {
        return make_error(tokens.error());
    }
    announce_signed_in(*app, *tokens);
    return session_json(session_from_tokens(*tokens));
}

} // namespace norv
