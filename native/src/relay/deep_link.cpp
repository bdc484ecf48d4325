#include "relay/deep_link.hpp"

#include "commands/diagnostics_log.hpp"
#include "relay/redeem.hpp"
#include "relay/relay_url.hpp"

namespace norv {

// Returns at once: the redemption runs as its own task, so a slow account service never
// holds the event loop.
void handle_deep_link(const AppHandle& app, const std::vector<std::string>& urls) {
    auto choice = choose_relay_link(urls);
    if (choice.dropped > 0) {
        log_diagnostics(*app, "Norv: " + std::to_string(choice.dropped) +
                                  " older sign-in link(s) arrived with a newer one and were dropped");
    }
    if (!choice.token) {
        return;
    }
    app->spawn([app, token = std::move(*choice.token)] { redeem_deep_link_token(app, token); });
}

} // namespace norv
