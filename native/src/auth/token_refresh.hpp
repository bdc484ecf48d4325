#pragma once

#include "app/app.hpp"
#include "auth/oauth_tokens.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/system.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace norv {

inline constexpr std::int64_t DEFAULT_TOKEN_LIFETIME_SECONDS = 3600;
inline constexpr const char* TOKEN_ENDPOINT_PATH = "/auth/v1/token?grant_type=refresh_token";
// A renewal that gets no answer in this time counts as a failed request, so a stalled
// provider cannot hold the start-up check or stop the loop's cycles.
inline constexpr std::chrono::seconds REFRESH_TIMEOUT{30};

struct RefreshConfig {
    std::string base_url;
    std::string api_key;
};

// The provider's address and key: the record's own values when non-empty, else the
// environment's. Resolved afresh at each renewal.
std::optional<RefreshConfig> resolve_refresh_config(const OAuthTokens& record, const Environment* env);

// "expires_in" of the provider's answer; 3600 when absent, not an integer, or beyond the
// signed 64-bit range. A negative integer is kept.
std::int64_t expires_in_from(const Json& answer);

// Renews the record at the provider and saves the new one. `ticket` is the sign-out count
// when the renewal began; after a sign-out nothing is saved (and a record saved in the
// meantime is removed again), so the renewal cannot bring the session back.
Result<OAuthTokens> refresh_tokens(App& app, const OAuthTokens& record, std::uint64_t ticket);

} // namespace norv
