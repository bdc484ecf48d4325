#pragma once

#include "core/guarded.hpp"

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
};

} // namespace norv
