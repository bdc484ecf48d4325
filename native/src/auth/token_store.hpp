#pragma once

#include "auth/oauth_tokens.hpp"
#include "core/result.hpp"
#include "platform/credential_store.hpp"

#include <string>
#include <variant>

namespace norv {

inline constexpr const char* TOKEN_STORE_SERVICE = "health.corvane.norv";
inline constexpr const char* TOKEN_STORE_USER = "oauth_tokens";

struct KeychainNoCredentials {};
struct KeychainStoreError {
    std::string description;
};
struct KeychainParseError {
    std::string description;
};
using KeychainError = std::variant<KeychainNoCredentials, KeychainStoreError, KeychainParseError>;

std::string describe_keychain_error(const KeychainError& error);

// The credential that holds the token record. It is formed afresh for every operation so
// nothing about it is cached between calls.
struct TokenStoreEntry {
    CredentialStore* store;
    std::string service;
    std::string user;
};

Result<TokenStoreEntry, KeychainError> token_store_entry(CredentialStore* store);

// Replaces the whole stored record; a refused write leaves the previous one in place.
Result<void, KeychainError> save_tokens(CredentialStore* store, const OAuthTokens& tokens);
// Every failure to read the secret counts as "no credentials"; a bad record is a parse error.
Result<OAuthTokens, KeychainError> load_tokens(CredentialStore* store);
Result<void, KeychainError> delete_tokens(CredentialStore* store);

} // namespace norv
