#pragma once

#include "core/guarded.hpp"

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace norv {

// The accepted call instants of each rate-limited command, oldest first.
struct RateLimitState {
    Guarded<std::map<std::string, std::vector<std::chrono::steady_clock::time_point>>> calls;
};

} // namespace norv
