#pragma once

#include "core/guarded.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace norv {

struct SessionUser {
    std::string id;
    std::string email;
    bool email_verified = true;
    std::string created_at;
};

struct Session {
    std::string access_token;
    std::int64_t expires_at = 0;
    SessionUser user;
};

// The session snapshot served to the page; a cache rebuilt from the stored token record.
struct SessionState {
    Guarded<std::optional<Session>> session;
};

} // namespace norv
