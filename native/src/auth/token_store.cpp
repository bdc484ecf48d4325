/*
 * Keeps the OAuth tokens as one JSON secret in a platform credential store under a fixed service
 * and user, and maps every failure onto the three-way KeychainError. Save, load and delete each
 * build the entry through token_store_entry first, so a null store is reported as a store error
 * before the store is touched.
 */
#include "auth/token_store.hpp"

namespace norv {

std::string describe_keychain_error(const KeychainError& error) {
    if (std::holds_alternative<KeychainNoCredentials>(error)) {
        return "No credentials found";
    }
    if (const auto* store = std::get_if<KeychainStoreError>(&error)) {
        return "Store failed: " + store->description;
    }
    // The first two alternatives were ruled out above, so only the parse error remains here.
    return "Parse failed: " + std::get<KeychainParseError>(error).description;
}

Result<TokenStoreEntry, KeychainError> token_store_entry(CredentialStore* store) {
    if (!store) {
        return KeychainError(KeychainStoreError{"no credential store is available"});
    }
    return TokenStoreEntry{store, TOKEN_STORE_SERVICE, TOKEN_STORE_USER};
}

Result<void, KeychainError> save_tokens(CredentialStore* store, const OAuthTokens& tokens) {
    auto entry = token_store_entry(store);
    if (!entry) {
        return entry.error();
    }
    const auto& e = *entry;
    auto written = e.store->write(e.service, e.user, write_tokens_json(tokens));
    if (!written) {
        return KeychainError(KeychainStoreError{written.error()});
    }
    return {};
}

Result<OAuthTokens, KeychainError> load_tokens(CredentialStore* store) {
    auto entry = token_store_entry(store);
    if (!entry) {
        return entry.error();
    }
    const auto& e = *entry;
    auto secret = e.store->read(e.service, e.user);
    // `secret` is a result holding an optional: the outer check is whether the read worked, the
    // inner one whether anything was stored.
    if (!secret || !secret->has_value()) {
        return KeychainError(KeychainNoCredentials{});
    }
    // The double dereference unwraps the result, then the optional, to reach the stored text.
    auto tokens = read_tokens_json(**secret);
    if (!tokens) {
        return KeychainError(KeychainParseError{tokens.error()});
    }
    return *tokens;
}

Result<void, KeychainError> delete_tokens(CredentialStore* store) {
    auto entry = token_store_entry(store);
    if (!entry) {
        return entry.error();
    }
    const auto& e = *entry;
    // The store's own error text is wrapped as a store error, the same way save_tokens does it.
    auto removed = e.store->remove(e.service, e.user);
    if (!removed) {
        return KeychainError(KeychainStoreError{removed.error()});
    }
    return {};
}

} // namespace norv
