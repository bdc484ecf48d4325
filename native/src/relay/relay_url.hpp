#pragma once

#include "core/result.hpp"
#include "platform/system.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

inline constexpr const char* RELAY_START_PATH = "/auth/relay/start";
inline constexpr const char* RELAY_REDEEM_PATH = "/api/auth/relay/redeem";
inline constexpr const char* ACCOUNT_URL_VARIABLE = "CORVANE_ACCOUNT_URL";

// The account service's base address: the environment's value, read at every use and
// taken unchanged, else the build's account host.
std::string account_base_url(const Environment* env);

// The host name of the account service in use, as the URL parser gives it (lower case,
// punycode, an IPv6 address in brackets, no port): what the sign-in screen names. Empty
// when the base address does not parse or has no host, since sign-in cannot start then.
std::string account_host(const Environment* env);

// The deep link the relay page sends the browser back to.
std::string relay_callback_url();

// The relay page's address for base + start path, with "scheme", "redirect" and "next"
// appended form-encoded. The error is "Invalid account URL: " and the parser's reason.
Result<std::string> build_relay_url(std::string_view base, std::string_view next);

struct RelayLinkChoice {
    std::optional<std::string> token;
    // Sign-in callbacks with a token that a newer one of the same batch passed over.
    std::size_t dropped = 0;
    // Links that are not addresses at all.
    std::size_t malformed = 0;
    // Sign-in callbacks without a non-empty first "token" parameter.
    std::size_t tokenless = 0;

    std::size_t unredeemed() const { return dropped + malformed + tokenless; }
};

// The relay token of the newest link that is a sign-in callback ("corvane" or "corvane-*"
// scheme, host "auth", path under "/callback") whose first "token" parameter is non-empty:
// links that arrive together (the start link and those of launches racing it) are in the
// order they came, and only the newest sign-in can still be redeemed. A malformed link
// beside it does not cost the good one; the links passed over are counted instead.
RelayLinkChoice choose_relay_link(const std::vector<std::string>& links);
std::optional<std::string> relay_token_from_links(const std::vector<std::string>& links);

} // namespace norv
