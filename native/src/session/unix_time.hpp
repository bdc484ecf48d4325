#pragma once

#include "platform/system.hpp"

#include <chrono>
#include <cstdint>

namespace norv {

// The current time in whole Unix seconds (UTC), taken afresh at each test of an expiry.
inline std::int64_t unix_now(const Clock& clock) {
    return std::chrono::duration_cast<std::chrono::seconds>(clock.system_now().time_since_epoch()).count();
}

} // namespace norv
