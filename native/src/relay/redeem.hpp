#pragma once

#include "app/app.hpp"
#include "auth/oauth_tokens.hpp"
#include "core/result.hpp"

#include <chrono>
#include <string>

namespace norv {

// A redeem that gets no answer in this time counts as a failed request, so a stalled
// service cannot leave a sign-in waiting for ever.
inline constexpr std::chrono::seconds REDEEM_TIMEOUT{30};

// Redeems a one-time relay token at the account service and stores the returned record.
// The error is the failure text of the first check that failed.
Result<OAuthTokens> redeem_relay_token(App& app, const std::string& token);

// The deep-link path: redeems, announces the outcome and brings the window to the front.
void redeem_deep_link_token(const AppHandle& app, const std::string& token);

} // namespace norv
