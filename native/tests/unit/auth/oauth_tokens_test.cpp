/*
 * Unit tests for the token record's JSON form and for the store helpers built on it.
 * write_tokens_json emits a compact object with the seven members in a fixed order, using null for
 * absent optionals. read_tokens_json accepts either an object in any member order, ignoring
 * unknown members, or a seven-element array in the writer's order, and refuses every other form.
 * load_tokens and save_tokens are run against an in-memory store whose reads or writes can be made
 * to fail, to check how each failure maps to a keychain error.
 */
#include "auth/oauth_tokens.hpp"
#include "auth/token_store.hpp"
#include "unit/auth/sign_in_fakes.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

TEST(OAuthTokensWrite, WritesAllSevenMembersCompactlyInOrderWithNulls) {
    // The quote in the access token shows that strings are escaped, and a negative expiry is
    // written as it is.
    OAuthTokens full{"a\"t", "r", -42, "u@x", "relay", "https://p", "k"};
    EXPECT_EQ(write_tokens_json(full),
              R"({"access_token":"a\"t","refresh_token":"r","expires_at":-42,"user_email":"u@x",)"
              R"("provider":"relay","supabase_url":"https://p","supabase_publishable_key":"k"})");
    // Absent optionals are written as null rather than left out.
    OAuthTokens bare{"a", "r", 1700000000, {}, {}, {}, {}};
    EXPECT_EQ(write_tokens_json(bare),
              R"({"access_token":"a","refresh_token":"r","expires_at":1700000000,"user_email":null,)"
              R"("provider":null,"supabase_url":null,"supabase_publishable_key":null})");
}

TEST(OAuthTokensRead, ReadsWhatItWrites) {
    OAuthTokens tokens{"a", "r", 5, "e", std::nullopt, "u", "k"};
    auto read = read_tokens_json(write_tokens_json(tokens));
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(*read, tokens);
}

TEST(OAuthTokensRead, AcceptedForms) {
    struct Case {
        const char* text;
        OAuthTokens expected;
    };
    const Case cases[] = {
        {R"({"expires_at":7,"refresh_token":"r","access_token":"a"})", {"a", "r", 7, {}, {}, {}, {}}},
        {R"( {"access_token":"a","refresh_token":"r","expires_at":7,"provider":null,"extra":[1]} )",
         {"a", "r", 7, {}, {}, {}, {}}},
        {R"({"access_token":"a","refresh_token":"r","expires_at":-3,"user_email":"e","provider":"google"})",
         {"a", "r", -3, "e", "google", {}, {}}},
        {R"(["a","r",7,"e",null,"u","k"])", {"a", "r", 7, "e", {}, "u", "k"}},
    };
    for (const auto& c : cases) {
        auto read = read_tokens_json(c.text);
        ASSERT_TRUE(read) << c.text << ": " << read.error();
        EXPECT_EQ(*read, c.expected) << c.text;
    }
}

TEST(OAuthTokensRead, RefusedForms) {
    // Refused in order: not JSON, a missing refresh token, a missing expiry, a duplicate key, a
    // fractional expiry, one past the largest signed 64-bit value, null for a required string, a
    // number for an optional string, trailing text, arrays of two and eight elements, and a bare
    // string.
    const char* cases[] = {
        "not json",
        R"({"access_token":"a","expires_at":7})",
        R"({"access_token":"a","refresh_token":"r"})",
        R"({"access_token":"a","refresh_token":"r","expires_at":7,"access_token":"b"})",
        R"({"access_token":"a","refresh_token":"r","expires_at":7.5})",
        R"({"access_token":"a","refresh_token":"r","expires_at":9223372036854775808})",
        R"({"access_token":null,"refresh_token":"r","expires_at":7})",
        R"({"access_token":"a","refresh_token":"r","expires_at":7,"user_email":3})",
        R"({"access_token":"a","refresh_token":"r","expires_at":7} x)",
        R"(["a","r"])",
        R"(["a","r",7,null,null,null,null,null])",
        R"("a")",
    };
    for (const char* text : cases) {
        EXPECT_FALSE(read_tokens_json(text)) << text;
    }
}

TEST(OAuthTokens, ProviderOrRelay) {
    // An absent provider reads as "relay".
    EXPECT_EQ(provider_or_relay(std::nullopt), "relay");
    EXPECT_EQ(provider_or_relay(std::string("github")), "github");
}

TEST(KeychainError, Texts) {
    EXPECT_EQ(describe_keychain_error(KeychainNoCredentials{}), "No credentials found");
    EXPECT_EQ(describe_keychain_error(KeychainStoreError{"denied"}), "Store failed: denied");
    EXPECT_EQ(describe_keychain_error(KeychainParseError{"bad"}), "Parse failed: bad");
}

TEST(TokenStore, LoadMapsEveryReadFailureToNoCredentialsAndBadRecordsToParse) {
    testing::MemoryCredentialStore store;
    auto missing = load_tokens(&store);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(std::holds_alternative<KeychainNoCredentials>(missing.error()));

    store.put(R"({"access_token":"a","expires_at":1})");
    auto bad = load_tokens(&store);
    ASSERT_FALSE(bad);
    EXPECT_TRUE(std::holds_alternative<KeychainParseError>(bad.error()));

    // A store that fails on read also maps to "no credentials", not to a store error.
    store.fail_reads = true;
    auto denied = load_tokens(&store);
    ASSERT_FALSE(denied);
    EXPECT_TRUE(std::holds_alternative<KeychainNoCredentials>(denied.error()));

    // A null store is the only case here that loads as a store error.
    auto no_store = load_tokens(nullptr);
    ASSERT_FALSE(no_store);
    EXPECT_TRUE(std::holds_alternative<KeychainStoreError>(no_store.error()));
}

TEST(TokenStore, ASaveDropsUnknownMembersAndAFailedSaveKeepsTheOldRecord) {
    testing::MemoryCredentialStore store;
    store.put(R"({"access_token":"a","refresh_token":"r","expires_at":1,"extra":true})");
    auto loaded = load_tokens(&store);
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(save_tokens(&store, loaded.value()));
    // The record keeps only its seven fields, so the unknown "extra" member is dropped when the
    // record is saved again.
    EXPECT_EQ(store.secret()->find("extra"), std::string::npos);

    const std::string before = *store.secret();
    store.fail_writes = true;
    auto failed = save_tokens(&store, OAuthTokens{"b", "r", 2, {}, {}, {}, {}});
    ASSERT_FALSE(failed);
    // The store error carries the in-memory store's own failure text.
    EXPECT_EQ(describe_keychain_error(failed.error()), "Store failed: access denied");
    // A failed save leaves the stored text byte for byte as it was.
    EXPECT_EQ(*store.secret(), before);
}

} // namespace
} // namespace norv
