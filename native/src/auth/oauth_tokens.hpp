#pragma once

#include "auth/json_fields.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// The signed-in user's token record: the only sign-in state that outlives the process.
struct OAuthTokens {
    std::string access_token;
    std::string refresh_token;
    // Expiry of the access token, Unix seconds (UTC).
    std::int64_t expires_at = 0;
    std::optional<std::string> user_email;
    std::optional<std::string> provider;
    std::optional<std::string> supabase_url;
    std::optional<std::string> supabase_publishable_key;

    bool operator==(const OAuthTokens&) const = default;
};

// The members a token record begins with, in their fixed order, for every record that
// carries tokens (the stored record and the account service's redeem answer).
template <typename T>
std::vector<RecordMember<T>> token_record_members() {
    return {{"access_token", &T::access_token},
            {"refresh_token", &T::refresh_token},
            {"expires_at", &T::expires_at}};
}

// Compact JSON with all seven members in their fixed order; absent members are written
// as null so every stored record has the same shape.
std::string write_tokens_json(const OAuthTokens& tokens);

// Accepts the object form (any member order, unknown members ignored, no member twice)
// and the array form with the members in their fixed order.
Result<OAuthTokens> read_tokens_json(std::string_view text);

// Records written before the provider was recorded were all obtained through the relay.
std::string provider_or_relay(const std::optional<std::string>& provider);

} // namespace norv
