#include "main/background_tasks.hpp"
#include "relay/redeem.hpp"
#include "relay/relay_url.hpp"

namespace norv {

// Returns at once: the redemption runs as its own task, so a slow account service never
// holds the event loop.
void handle_deep_link(const AppHandle& app, const std::vector<std::string>& urls) {
    auto token = relay_token_from_links(urls);
    if (!token) {
        return;
    }
    app->spawn([app, token = std::move(*token)] { redeem_deep_link_token(app, token); });
}

} // namespace norv
