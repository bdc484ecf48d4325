#pragma once

#include "core/result.hpp"
#include "platform/system.hpp"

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

// The deep link the relay page sends the browser back to.
std::string relay_callback_url();

// The relay page's address for base + start path, with "scheme", "redirect" and "next"
// appended form-encoded. The error is "Invalid account URL: " and the parser's reason.
Result<std::string> build_relay_url(std::string_view base, std::string_view next);

// The relay token of the first link that is a sign-in callback ("corvane" or
// "corvane-*" scheme, host "auth", path under "/callback"). Only that first link counts;
// a non-empty first "token" parameter is the answer. Links that do not all parse are
// ignored as a whole.
std::optional<std::string> relay_token_from_links(const std::vector<std::string>& links);

} // namespace norv
