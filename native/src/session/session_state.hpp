#pragma once

#include "core/guarded.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace norv {

struct SessionUser {
    std::string id;
    std::string email;
    bool email_verified = true;
    std::string created_at;

    bool operator==(const SessionUser&) const = default;
};

struct Session {
    std::string access_token;
    std::int64_t expires_at = 0;
    SessionUser user;

    bool operator==(const Session&) const = default;
};

// The session snapshot served to the page; a cache rebuilt from the stored token record.
struct SessionState {
    Guarded<std::optional<Session>> session;
    // Counts sign-outs. A renewal notes it before it starts and gives up when it has moved,
    // so a renewal that finishes after a sign-out cannot bring the session back.
    std::atomic<std::uint64_t> sign_outs{0};
};

} // namespace norv
