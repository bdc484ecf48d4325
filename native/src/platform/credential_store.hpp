#pragma once

#include "core/result.hpp"

#include <optional>
#include <string>

namespace norv {

// The system's credential store: one secret per (service, user). Never falls back to
// keeping a secret in the clear. Safe to call from any thread; calls may block.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    // No entry is an empty optional, not an error.
    virtual Result<std::optional<std::string>> read(const std::string& service, const std::string& user) = 0;
    virtual Result<void> write(const std::string& service, const std::string& user,
                               const std::string& secret) = 0;
    // Deleting a missing entry succeeds.
    virtual Result<void> remove(const std::string& service, const std::string& user) = 0;
};

} // namespace norv
