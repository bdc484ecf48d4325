#pragma once

#include "commands/rate_limit_state.hpp"
#include "core/result.hpp"
#include "platform/system.hpp"

#include <chrono>
#include <string>

namespace norv {

inline constexpr int RATE_LIMIT_MAX_CALLS = 10;
inline constexpr std::chrono::seconds RATE_LIMIT_WINDOW{1};

// Accepts at most ten calls of one command in any one-second window. Refused calls are not
// recorded, so retrying does not push the next acceptance back.
Result<void> check_rate_limit(RateLimitState& state, const std::string& command,
                              std::chrono::steady_clock::time_point now);

// The same, reading the monotonic clock once.
Result<void> check_rate_limit(RateLimitState& state, const std::string& command, const Clock* clock);

std::string rate_limit_text(const std::string& command);

} // namespace norv
