#pragma once

#include "auth/oauth_tokens.hpp"
#include "core/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace norv {

struct RelayUser {
    std::string id;
    std::string email;
    bool email_verified = false;
    std::string created_at;
};

struct RelayRedeemValue {
    std::string access_token;
    std::string refresh_token;
    std::int64_t expires_at = 0;
    RelayUser user;
    std::string supabase_url;
    std::string supabase_publishable_key;
};

struct RelayApiError {
    std::string code;
    std::string message;
};

// The account service's answer to a redeem request.
struct RelayApiEnvelope {
    bool ok = false;
    std::optional<RelayRedeemValue> value;
    std::optional<RelayApiError> error;
};

// Object form (any order, unknown members ignored, none twice) or array form, at every level.
Result<RelayApiEnvelope> read_relay_envelope(std::string_view body);

// What a redeem answer means for the sign-in: the record to store, or the failure text.
// `status` is only used when the service refused without saying why.
Result<OAuthTokens> tokens_from_redeem_answer(int status, std::string_view body);

} // namespace norv
