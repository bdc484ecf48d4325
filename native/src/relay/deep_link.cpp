#include "relay/deep_link.hpp"

#include "commands/diagnostics_log.hpp"
#include "relay/redeem.hpp"
#include "relay/relay_url.hpp"

namespace norv {

// Returns at once: the redemption runs as its own task, so a slow account service never
// holds the event loop.
void handle_deep_link(const AppHandle& app, const std::vector<std::string>& urls) {
    auto choice = choose_relay_link(urls);
    if (choice.unredeemed() > 0) {
        // Counts only: a link carries a sign-in token, which has no place in a log.
        log_diagnostics(*app, "Norv: " + std::to_string(choice.unredeemed()) +
                                  " sign-in link(s) were not redeemed (" + std::to_string(choice.dropped) +
                                  " older than a newer one, " + std::to_string(choice.malformed) +
                                  " malformed, " + std::to_string(choice.tokenless) + " without a token)");
    }
    if (!choice.token) {
        return;
    }
    app->spawn([app, token = std::move(*choice.token)] { redeem_deep_link_token(app, token); });
}

} // namespace norv
