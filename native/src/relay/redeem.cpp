/*
 * Redeems a one-time relay token: it POSTs the token as JSON to the account service, turns the
 * answer into tokens, and stores them in the credentials store before returning them.
 * redeem_relay_token is shared with the page's complete_relay command. redeem_deep_link_token adds
 * the deep-link outcome: a failure is recorded in the auth state and announced, while a success is
 * announced and the main window is brought forward.
 */
#include "relay/redeem.hpp"

#include "auth/token_store.hpp"
#include "relay/relay_envelope.hpp"
#include "relay/relay_url.hpp"
#include "session/session.hpp"

namespace norv {

Result<OAuthTokens> redeem_relay_token(App& app, const std::string& token) {
    HttpRequest request;
    request.method = "POST";
    // The base comes from the environment override when set, else from the build's account host.
    request.url = account_base_url(app.platform().env) + RELAY_REDEEM_PATH;
    request.headers = {{"content-type", "application/json"}};
    OrderedJson body = OrderedJson::object();
    body["token"] = token;
    request.body = to_json_text(body);
    request.timeout = REDEEM_TIMEOUT;

    // The request is built first; a missing client is reported as an ordinary failed redeem.
    if (!app.platform().http) {
        return make_error("redeem request failed: no HTTP client is available");
    }
    auto response = app.platform().http->send(request);
    if (!response) {
        return make_error("redeem request failed: " + response.error());
    }
    // The body is decoded whatever the HTTP status; the envelope's `ok` decides, and the status
    // text is used only when the service gives no reason.
    auto tokens = tokens_from_redeem_answer(response->status, response->body);
    if (!tokens) {
        return tokens;
    }
    // The tokens are returned only after they have been stored, so a storage failure fails the
    // whole redeem.
    auto saved = save_tokens(app.platform().credentials, *tokens);
    if (!saved) {
        return make_error("keychain store failed: " + describe_keychain_error(saved.error()));
    }
    return tokens;
}

void redeem_deep_link_token(const AppHandle& app, const std::string& token) {
    auto tokens = redeem_relay_token(*app, token);
    if (!tokens) {
        // The status is set before the failure is announced.
        AuthError failure{"Authentication failed: " + tokens.error()};
        app->state<AuthState>().status.set(failure);
        announce_failure(*app, failure);
        return;
    }
    announce_signed_in(*app, *tokens);
    // Windows are touched only on the event loop's thread.
    if (auto* ui = app->platform().ui) {
        ui->post([app] {
            // With no main window the task does nothing; show and focus results are ignored.
            if (Window* window = main_window(*app)) {
                (void)window->show();
                (void)window->set_focus();
            }
        });
    }
}

} // namespace norv
