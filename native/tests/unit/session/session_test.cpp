/*
 * Checks how a session is derived from stored OAuth tokens and how it is answered and announced.
 * The pure parts come first: reading the user id from a token's payload, writing a session or a
 * cloud auth status as JSON. The rest drives the "get_session" and "sign_out" commands through a
 * sign-in app fake whose store can be filled or made to fail. Each of those tests arranges the
 * session cache and stored record, calls the command, then checks the answer, the cache, the store
 * and the emitted events.
 */
#include "auth/token_store.hpp"
#include "session/session.hpp"
#include "unit/auth/sign_in_fakes.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

using testing::jwt_with_claims;
using testing::TEST_NOW;

// Only a three-part token whose middle segment is unpadded URL-safe base64 of one JSON object with
// a string "sub" yields an id. Duplicate keys keep the last value, and whitespace around the
// object is allowed. Anything else gives nullopt rather than an error: two or four segments,
// padding, the standard alphabet, a 4k+1 length, a non-string sub, an array, trailing text,
// invalid UTF-8, or an empty token.
TEST(UserIdFromJwt, ReadsTheSubClaimUnderStrictBase64url) {
    using testing::base64url;
    struct Case {
        std::string token;
        std::optional<std::string> expected;
    };
    // The header is built by hand so the payload segment's encoding can vary apart from
    // jwt_with_claims.
    const std::string head = base64url("{}");
    const Case cases[] = {
        {jwt_with_claims(R"({"sub":"user-1"})"), "user-1"},
        {jwt_with_claims(R"({"sub":"a","sub":"b"})"), "b"},
        {jwt_with_claims(R"( {"sub":"x"}  )"), "x"},
        // This payload encodes with "_", which only the URL-safe alphabet has.
        {head + "." + base64url(R"({"sub":"?>?"})") + ".s", "?>?"},
        {head + "." + base64url(R"({"sub":"user-1"})"), std::nullopt},
        {jwt_with_claims(R"({"sub":"u"})") + ".d", std::nullopt},
        {head + "." + base64url(R"({"sub":"u1"})") + "==.s", std::nullopt},
        {head + "." + base64_encode(std::string_view(R"({"sub":"?>?"})")) + ".s", std::nullopt},
        {head + "." + base64url(R"({"sub":"u1"})") + "A.s", std::nullopt}, // 4k+1 characters
        {head + ".eyJzdWIiOiJ1In1.s", std::nullopt}, // stray low bits in the last character
        {jwt_with_claims(R"({"sub":42})"), std::nullopt},
        {jwt_with_claims(R"(["sub"])"), std::nullopt},
        {jwt_with_claims(R"({"sub":"u"} trailing)"), std::nullopt},
        {jwt_with_claims("{\"sub\":\"\xff\"}"), std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(user_id_from_jwt(c.token), c.expected) << c.token;
    }
}

// The user id comes from the access token's sub claim, while email_verified and created_at are
// written as fixed values. An unreadable (opaque) token leaves the id empty instead of failing,
// and the email is taken from the record.
TEST(SessionJson, BuiltFromTheRecordWithFixedUserMembers) {
    OAuthTokens tokens{jwt_with_claims(R"({"sub":"u-9"})"), "r", 123, std::nullopt, {}, {}, {}};
    Session session = session_from_tokens(tokens);
    EXPECT_EQ(write_session_json(session), R"({"access_token":")" + tokens.access_token +
                                               R"(","expires_at":123,"user":{"id":"u-9","email":"",)"
                                               R"("email_verified":true,"created_at":""}})");
    // No session is written as JSON null, which is what the page receives when signed out.
    EXPECT_EQ(write_session_json(std::nullopt), "null");
    tokens.access_token = "opaque";
    tokens.user_email = "a@b";
    EXPECT_EQ(session_from_tokens(tokens).user.id, "");
    EXPECT_EQ(session_from_tokens(tokens).user.email, "a@b");
}

// The "type" tag always leads, and the variant's own fields follow in declaration order. A
// negative expiry passes through unchanged.
TEST(CloudAuthStatusJson, TaggedByTypeFirst) {
    EXPECT_EQ(to_json_text(cloud_auth_status_json(AuthDisconnected{})), R"({"type":"Disconnected"})");
    EXPECT_EQ(to_json_text(cloud_auth_status_json(AuthConnected{"e@x", "relay", -5})),
              R"({"type":"Connected","email":"e@x","provider":"relay","expires_at":-5})");
    EXPECT_EQ(to_json_text(cloud_auth_status_json(AuthError{"boom"})),
              R"({"type":"Error","message":"boom"})");
}

// Builds a complete stored record, in the store's text form, expiring at the given time.
std::string record_expiring_at(std::int64_t expires_at) {
    return write_tokens_json(
        OAuthTokens{jwt_with_claims(R"({"sub":"u"})"), "r", expires_at, "e@x", "relay", "https://p", "k"});
}

// The cache counts as fresh because TEST_NOW + 1 is later than now. With store reads set to fail,
// a successful answer shows the store was never read, and nothing is emitted.
TEST(GetSession, ServesAFreshCacheWithoutReadingTheStore) {
    testing::SignInApp s;
    set_session(s.app(), Session{"cached", TEST_NOW + 1, {"id", "e", true, ""}});
    s.store.fail_reads = true;
    auto answer = s.t.call("get_session");
    ASSERT_TRUE(answer.success);
    EXPECT_EQ(answer.value["access_token"], "cached");
    EXPECT_TRUE(s.t.fixture.events.emitted().empty());
}

// An expiry equal to now counts as expired, so the comparison is strict. The record expiring at
// TEST_NOW + 60 is answered and replaces the cached session.
TEST(GetSession, ACacheExpiringNowFallsBackToTheStoredRecord) {
    testing::SignInApp s;
    set_session(s.app(), Session{"cached", TEST_NOW, {}});
    s.store.put(record_expiring_at(TEST_NOW + 60));
    auto answer = s.t.call("get_session");
    ASSERT_TRUE(answer.success);
    EXPECT_EQ(answer.value["expires_at"], TEST_NOW + 60);
    EXPECT_EQ(answer.value["user"]["id"], "u");
    EXPECT_EQ(s.app().state<SessionState>().session.get()->expires_at, TEST_NOW + 60);
}

// A record expiring exactly now is treated like text that will not parse. Both answer null, clear
// the cache and set the status to Disconnected, but leave the stored text untouched. Each case
// gets a fresh app so no state carries over.
TEST(GetSession, AnExpiredOrUnreadableRecordAnswersNullClearsTheCacheAndStaysStored) {
    const std::string cases[] = {record_expiring_at(TEST_NOW), "not json"};
    for (const auto& stored : cases) {
        testing::SignInApp s;
        set_session(s.app(), Session{"old", TEST_NOW - 1, {}});
        s.store.put(stored);
        auto answer = s.t.call("get_session");
        ASSERT_TRUE(answer.success);
        EXPECT_TRUE(answer.value.is_null());
        EXPECT_FALSE(s.app().state<SessionState>().session.get());
        EXPECT_EQ(s.store.secret(), stored);
        EXPECT_TRUE(std::holds_alternative<AuthDisconnected>(s.app().state<AuthState>().status.get()));
    }
}

TEST(SignOut, ClearsDeletesDisconnectsThenAnnouncesBoth) {
    testing::SignInApp s;
    s.store.put(record_expiring_at(TEST_NOW + 600));
    set_session(s.app(), Session{"x", TEST_NOW + 600, {}});
    s.app().state<AuthState>().status.set(AuthConnected{"e", "relay", 1});
    // Signing out twice must succeed both times with null. Each call announces again, so two
    // rounds give four events, of which the first pair is checked.
    for (int round = 0; round < 2; ++round) {
        auto answer = s.t.call("sign_out");
        ASSERT_TRUE(answer.success);
        EXPECT_TRUE(answer.value.is_null());
    }
    EXPECT_FALSE(s.store.secret());
    EXPECT_FALSE(s.app().state<SessionState>().session.get());
    EXPECT_TRUE(std::holds_alternative<AuthDisconnected>(s.app().state<AuthState>().status.get()));
    auto events = s.t.fixture.events.emitted();
    ASSERT_EQ(events.size(), 4u);
    // The auth status change is announced before the session change.
    EXPECT_EQ(events[0].event, "cloud-auth-changed");
    EXPECT_EQ(events[0].payload, OrderedJson::parse(R"({"type":"Disconnected"})"));
    EXPECT_EQ(events[1].event, "session-changed");
    EXPECT_TRUE(events[1].payload.is_null());
}

} // namespace
} // namespace norv
