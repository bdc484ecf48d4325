/*
 * Keeps a sliding one-second window of accepted call instants for each command name in the shared
 * state, and refuses a call once that window already holds the maximum. The clock overload only
 * picks the instant and passes it to the instant overload.
 */
#include "commands/rate_limiter.hpp"

#include <algorithm>

namespace norv {

std::string rate_limit_text(const std::string& command) {
    return "rate-limited: max " + std::to_string(RATE_LIMIT_MAX_CALLS) + " calls/sec for `" + command + "`";
}

Result<void> check_rate_limit(RateLimitState& state, const std::string& command,
                              std::chrono::steady_clock::time_point now) {
    return state.calls.with([&](auto& calls) -> Result<void> {
        auto& instants = calls[command];
        // An instant after `now` (a clock step) stays: only the past leaves the window.
        std::erase_if(instants, [&](auto instant) { return instant <= now - RATE_LIMIT_WINDOW; });
        // Example: ten instants at 0.1 s to 1.0 s and now at 1.05 s. The erase drops only instants
        // at or before 0.05 s, which is none, so this eleventh call is refused.
        if (instants.size() >= static_cast<std::size_t>(RATE_LIMIT_MAX_CALLS)) {
            return make_error(rate_limit_text(command));
        }
        instants.push_back(now);
        return ok();
    });
}

Result<void> check_rate_limit(RateLimitState& state, const std::string& command, const Clock* clock) {
    auto now = clock ? clock->monotonic_now() : std::chrono::steady_clock::now();
    return check_rate_limit(state, command, now);
}

} // namespace norv
