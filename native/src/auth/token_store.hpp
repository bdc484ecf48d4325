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

// A value or a KeychainError.
template <typename T>
using KeychainResult = std::variant<T, KeychainError>;
struct KeychainDone {};

// The credential that holds the token record. It is formed afresh for every operation so
// nothing about it is cached between calls.
struct TokenStoreEntry {
    CredentialStore* store;
    std::string service;
    std::string user;
};

KeychainResult<TokenStoreEntry> token_store_entry(CredentialStore* store);

// Replaces the whole stored record; a refused write leaves the previous one in place.
KeychainResult<KeychainDone> save_tokens(CredentialStore* store, const OAuthTokens& tokens);
// Every failure to read the secret counts as "no credentials"; a bad record is a parse error.
KeychainResult<OAuthTokens> load_tokens(CredentialStore* store);
KeychainResult<KeychainDone> delete_tokens(CredentialStore* store);

template <typename T>
bool keychain_ok(const KeychainResult<T>& result) {
    return result.index() == 0;
}

} // namespace norv
