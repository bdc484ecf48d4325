#pragma once

#include "platform/credential_store.hpp"

#include <cstddef>
#include <string_view>

namespace norv {

// The largest secret, in UTF-16 code units, that the credential store takes. Windows holds
// 2,560 bytes per credential; the same limit here means a record that is too long fails
// the same way on every platform, and the stored item is left as it was.
inline constexpr std::size_t CREDENTIAL_SECRET_MAX_UTF16 = 1280;

// Secrets in the Secret Service through libsecret: one item per (service, user) in the
// default collection. Without a reachable Secret Service every call fails; nothing is ever
// written anywhere else.
class LibsecretStore : public CredentialStore {
public:
    Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override;
    Result<void> write(const std::string& service, const std::string& user,
                       const std::string& secret) override;
    Result<void> remove(const std::string& service, const std::string& user) override;
};

// How many UTF-16 code units the UTF-8 text takes.
std::size_t utf16_length(std::string_view utf8);

} // namespace norv
