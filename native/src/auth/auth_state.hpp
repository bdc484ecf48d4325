#pragma once

#include "core/guarded.hpp"

#include <atomic>
#include <cstdint>
#include <string>
#include <variant>

namespace norv {

struct AuthDisconnected {};
struct AuthConnected {
    std::string email;
    std::string provider;
    std::int64_t expires_at = 0;
};
struct AuthError {
    std::string message;
};
using CloudAuthStatus = std::variant<AuthDisconnected, AuthConnected, AuthError>;

// The cloud sign-in status; announced to the page, never read by a command.
struct AuthState {
    Guarded<CloudAuthStatus> status{AuthDisconnected{}};
    // Set when a failure is announced before the page's first session read, taken by that
    // read. A failure announced before the page listened (a start link is redeemed while the
    // page loads) would otherwise never reach it.
    std::atomic<bool> failure_unheard{false};
    // Whether the page has read its session: it reads it only once it listens, so a failure
    // announced after that reaches it as it goes out.
    std::atomic<bool> page_has_read_session{false};
};

} // namespace norv
