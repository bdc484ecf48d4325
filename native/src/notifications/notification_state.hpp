#pragma once

#include "core/guarded.hpp"

#include <chrono>
#include <map>
#include <string>

namespace norv {

// When each alert source last raised a desktop notification, on the monotonic clock.
struct NotificationState {
    Guarded<std::map<std::string, std::chrono::steady_clock::time_point>> last_notified;
};

} // namespace norv
