/*
 * Tests for token renewal, covering where the refresh address and key come from, how expires_in is
 * read, the refresh request and its failure texts, restoring auth at start, the periodic refresh
 * cycle with its margin, a sign-out racing a renewal, and the background loop. Each test builds a
 * SignInApp whose scripted client answers the refresh call and whose in-memory store holds the
 * serialized token record. Each then checks the stored secret, the session and auth state, and the
 * events emitted. Times are measured against the fixture clock TEST_NOW.
 */
#include "auth/auth_tasks.hpp"
#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "session/session.hpp"
#include "unit/auth/sign_in_fakes.hpp"

#include <gtest/gtest.h>

#include <condition_variable>

namespace norv {
namespace {

using testing::TEST_NOW;

// Builds a token record with fixed old tokens and email. The address and key default to values
// held in the record; passing nullopt for them makes resolution fall back to the environment.
OAuthTokens record(std::int64_t expires_at, std::optional<std::string> url = "https://p.example",
                   std::optional<std::string> key = "pk") {
    return OAuthTokens{"old-access", "old-refresh", expires_at, "e@x", std::nullopt, url, key};
}

// Its expires_in of 120 means a renewal at TEST_NOW stores an expiry of TEST_NOW + 120, as checked
// in RenewsOnlyInsideTheMargin.
const char* GOOD_ANSWER = R"({"access_token":"new-access","refresh_token":"new-refresh","expires_in":120})";

// With nothing in the record or the environment there is no config. A missing key is taken from
// the environment, and the publishable key is preferred over the anon key once both are set.
// Values held in the record win over the environment.
TEST(RefreshConfig, RecordFirstThenTheEnvironment) {
    headless::Environment env;
    EXPECT_FALSE(resolve_refresh_config(record(0, std::nullopt, std::nullopt), &env));
    env.set("NEXT_PUBLIC_SUPABASE_URL", "");
    env.set("NEXT_PUBLIC_SUPABASE_ANON_KEY", "anon");
    auto from_env = resolve_refresh_config(record(0, "", std::nullopt), &env);
    ASSERT_TRUE(from_env);
    EXPECT_EQ(from_env->base_url, "");
    EXPECT_EQ(from_env->api_key, "anon");
    env.set("NEXT_PUBLIC_SUPABASE_PUBLISHABLE_KEY", "publishable");
    EXPECT_EQ(resolve_refresh_config(record(0, std::nullopt, std::nullopt), &env)->api_key, "publishable");
    auto from_record = resolve_refresh_config(record(0), &env);
    EXPECT_EQ(from_record->base_url, "https://p.example");
    EXPECT_EQ(from_record->api_key, "pk");
}

// Only a JSON integer that fits in int64 is used, negatives included. A string, any fraction (even
// 120.0), null, a missing member, or 2^63 one past the int64 maximum all fall back to 3600.
TEST(RefreshAnswer, ExpiresInRules) {
    struct Case {
        const char* answer;
        std::int64_t expected;
    };
    const Case cases[] = {
        {R"({"expires_in":120})", 120},
        {R"({"expires_in":-30})", -30},
        {R"({})", 3600},
        {R"({"expires_in":"120"})", 3600},
        {R"({"expires_in":120.5})", 3600},
        {R"({"expires_in":120.0})", 3600},
        {R"({"expires_in":9223372036854775808})", 3600},
        {R"({"expires_in":9223372036854775807})", 9223372036854775807},
        {R"({"expires_in":null})", 3600},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(expires_in_from(Json::parse(c.answer)), c.expected) << c.answer;
    }
}

// This answer has no expires_in, so the new expiry is the fixture clock plus the default 3600.
TEST(RefreshTokens, SendsTheProviderRequestAndStoresTheRenewedRecord) {
    testing::SignInApp s;
    s.t.fixture.env.set("NEXT_PUBLIC_SUPABASE_URL", "https://env.example/");
    s.t.fixture.env.set("NEXT_PUBLIC_SUPABASE_ANON_KEY", "anon");
    s.http.answer(200, R"({"access_token":"new-access","refresh_token":"new-refresh","user":{}})");
    auto renewed = refresh_tokens(s.app(), record(TEST_NOW, std::nullopt, std::nullopt), 0);
    ASSERT_TRUE(renewed) << renewed.error();
    // at(0) throws if no request was sent, which fails the test.
    auto request = s.http.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    // The trailing slash of the environment address is kept, so the path is appended after it and
    // the URL gets a double slash.
    EXPECT_EQ(request.url, "https://env.example//auth/v1/token?grant_type=refresh_token");
    EXPECT_EQ(request.headers, (std::vector<std::pair<std::string, std::string>>{
                                   {"apikey", "anon"}, {"content-type", "application/json"}}));
    EXPECT_EQ(request.body, R"({"refresh_token":"old-refresh"})");
    EXPECT_EQ(request.timeout, std::chrono::seconds(30));
    // The environment's address and key become part of the record, so later renewals do not
    // need them.
    EXPECT_EQ(*renewed, (OAuthTokens{"new-access", "new-refresh", TEST_NOW + 3600, "e@x", std::nullopt,
                                     "https://env.example/", "anon"}));
    // The store must hold exactly the serialization of the returned record.
    EXPECT_EQ(s.store.secret(), write_tokens_json(*renewed));
}

// Each case trips one check ahead of the later ones: config missing before any request, a CR LF in
// the key failing the request, any non-2xx status including a redirect, an unparseable body, a
// non-object or non-string access_token, and finally a missing refresh_token. After every failure
// nothing is stored.
TEST(RefreshTokens, FailureTextsInOrder) {
    struct Case {
        OAuthTokens old;
        int status;
        std::string body;
        std::string failure;
    };
    const Case cases[] = {
        {record(0, std::nullopt), 200, GOOD_ANSWER, "Auth refresh configuration missing; sign in again"},
        {record(0, "https://p", "bad\r\nkey"), 200, GOOD_ANSWER, "Refresh request failed: "},
        {record(0), 400, R"({"error":"invalid_grant"})", "Refresh returned status 400 Bad Request"},
        {record(0), 302, GOOD_ANSWER, "Refresh returned status 302 Found"},
        {record(0), 200, "nope", "Failed to parse refresh response: "},
        {record(0), 200, R"(["new-access"])", "No access_token in refresh response"},
        {record(0), 200, R"({"access_token":1,"refresh_token":"r"})", "No access_token in refresh response"},
        {record(0), 200, R"({"access_token":"a"})", "No refresh_token in refresh response"},
    };
    for (const auto& c : cases) {
        testing::SignInApp s;
        s.http.answer(c.status, c.body);
        auto renewed = refresh_tokens(s.app(), c.old, 0);
        ASSERT_FALSE(renewed) << c.failure;
        // Texts ending in ": " are prefixes, because the rest comes from the HTTP or JSON layer.
        if (c.failure.ends_with(": ")) {
            EXPECT_TRUE(renewed.error().starts_with(c.failure)) << renewed.error();
        } else {
            EXPECT_EQ(renewed.error(), c.failure);
        }
        EXPECT_FALSE(s.store.secret());
    }
    // A transport error is appended to the request failure text. A store failure wraps the store's
    // own message.
    testing::SignInApp s;
    s.http.fail("Could not connect to server");
    EXPECT_EQ(refresh_tokens(s.app(), record(0), 0).error(),
              "Refresh request failed: Could not connect to server");
    s.http.answer(200, GOOD_ANSWER);
    s.store.fail_writes = true;
    EXPECT_EQ(refresh_tokens(s.app(), record(0), 0).error(),
              "Failed to store refreshed tokens: Store failed: access denied");
}

// An expiry one second after the clock is still valid, so there is no request and exactly one
// event.
TEST(RestoreAuth, AValidRecordConnectsWithOneEvent) {
    testing::SignInApp s;
    s.store.put(write_tokens_json(record(TEST_NOW + 1)));
    restore_auth(s.app());
    EXPECT_EQ(s.app().state<SessionState>().session.get()->expires_at, TEST_NOW + 1);
    EXPECT_EQ(to_json_text(cloud_auth_status_json(s.app().state<AuthState>().status.get())),
              R"({"type":"Connected","email":"e@x","provider":"relay","expires_at":)" +
                  std::to_string(TEST_NOW + 1) + "}");
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed"}));
    EXPECT_TRUE(s.http.requests().empty());
}

// An expiry equal to the clock counts as expired. A successful renewal emits two events. A failed
// renewal deletes the record silently. An unparseable record is left in place with no events.
TEST(RestoreAuth, AnExpiredRecordIsRenewedOrDeletedSilently) {
    testing::SignInApp renewed;
    renewed.store.put(write_tokens_json(record(TEST_NOW)));
    renewed.http.answer(200, GOOD_ANSWER);
    restore_auth(renewed.app());
    EXPECT_EQ(renewed.app().state<SessionState>().session.get()->access_token, "new-access");
    EXPECT_EQ(renewed.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed"}));

    testing::SignInApp failed;
    failed.store.put(write_tokens_json(record(TEST_NOW)));
    failed.http.fail("Network is unreachable");
    restore_auth(failed.app());
    EXPECT_FALSE(failed.store.secret());
    EXPECT_FALSE(failed.app().state<SessionState>().session.get());
    EXPECT_TRUE(std::holds_alternative<AuthDisconnected>(failed.app().state<AuthState>().status.get()));
    EXPECT_TRUE(failed.event_names().empty());

    testing::SignInApp unreadable;
    unreadable.store.put("{");
    restore_auth(unreadable.app());
    EXPECT_EQ(unreadable.store.secret(), "{");
    EXPECT_TRUE(unreadable.event_names().empty());
}

// With a margin of 300, an expiry at now + 400 is outside the margin, while exactly now + 300 is
// inside it and triggers the renewal.
TEST(RefreshCycle, RenewsOnlyInsideTheMargin) {
    testing::SignInApp s;
    s.http.answer(200, GOOD_ANSWER);
    s.store.put(write_tokens_json(record(TEST_NOW + 400)));
    token_refresh_cycle(s.app(), 300);
    EXPECT_TRUE(s.http.requests().empty());

    s.store.put(write_tokens_json(record(TEST_NOW + 300)));
    token_refresh_cycle(s.app(), 300);
    EXPECT_EQ(s.http.requests().size(), 1u);
    EXPECT_EQ(read_tokens_json(*s.store.secret())->expires_at, TEST_NOW + 120);
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed"}));
}

// First, a failed renewal while the record is still valid changes nothing visible. Then a record
// with no address, against an empty environment, cannot be renewed once expired. That ends the
// session with an AuthError, while the record itself stays in the store.
TEST(RefreshCycle, FailuresAreQuietBeforeExpiryAndReportedAfter) {
    testing::SignInApp s;
    s.http.answer(200, R"({"access_token":"a"})");
    s.store.put(write_tokens_json(record(TEST_NOW + 1)));
    token_refresh_cycle(s.app(), 300);
    EXPECT_TRUE(s.event_names().empty());

    set_session(s.app(), Session{"x", TEST_NOW, {}});
    s.store.put(write_tokens_json(record(TEST_NOW, std::nullopt)));
    token_refresh_cycle(s.app(), 300);
    token_refresh_cycle(s.app(), 300);
    EXPECT_FALSE(s.app().state<SessionState>().session.get());
    auto status = s.app().state<AuthState>().status.get();
    ASSERT_TRUE(std::holds_alternative<AuthError>(status));
    EXPECT_EQ(std::get<AuthError>(status).message, "Session expired — sign in again");
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed",
                                                         "cloud-auth-changed", "session-changed"}));
    EXPECT_TRUE(s.store.secret());
}

// A store that runs a hook right after each write, to place a sign-out between the save of
// a renewed record and its announcement.
struct HookedStore : testing::MemoryCredentialStore {
    std::function<void()> after_write;
    Result<void> write(const std::string& service, const std::string& user,
                       const std::string& secret) override {
        auto written = MemoryCredentialStore::write(service, user, secret);
        if (after_write) {
            auto hook = std::exchange(after_write, nullptr);
            hook();
        }
        return written;
    }
};

// The sign-out runs either while the refresh request is in flight or just after the renewed record
// is written. In both cases the end state is signed out, with no record and only two events.
TEST(RefreshCycle, ARenewalFinishingAfterSignOutDoesNotBringTheSessionBack) {
    for (bool during_request : {true, false}) {
        HookedStore store;
        testing::SignInApp s;
        // The hooked store replaces the fixture's own store. It is declared before s, so it
        // outlives the app that points to it.
        s.app().platform().credentials = &store;
        store.put(write_tokens_json(record(TEST_NOW)));
        auto do_sign_out = [&] { EXPECT_TRUE(s.t.call("sign_out").success); };
        s.http.set([&](const HttpRequest&) {
            if (during_request) {
                do_sign_out();
            } else {
                store.after_write = do_sign_out;
            }
            return Result<HttpResponse>(HttpResponse{200, "", {}, GOOD_ANSWER});
        });
        token_refresh_cycle(s.app(), 300);
        EXPECT_FALSE(store.secret()) << during_request;
        EXPECT_FALSE(s.app().state<SessionState>().session.get());
        EXPECT_TRUE(std::holds_alternative<AuthDisconnected>(s.app().state<AuthState>().status.get()));
        EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed"}));
    }
}

TEST(RefreshLoop, RunsCyclesOnItsTimerUntilStopped) {
    // Declared before the app, so they outlive its runtime: stop() cancels the timer but does
    // not wait for a cycle already running on a runtime thread, which may still call the
    // scripted client until the app's runtime is joined.
    std::mutex mutex;
    std::condition_variable renewed;
    int requests = 0;
    testing::SignInApp s;
    s.http.set([&](const HttpRequest&) {
        std::lock_guard lock(mutex);
        ++requests;
        renewed.notify_all();
        // An expired answer keeps every following cycle inside the margin.
        return Result<HttpResponse>(
            HttpResponse{200, "", {}, R"({"access_token":"a","refresh_token":"r","expires_in":0})"});
    });
    s.store.put(write_tokens_json(record(TEST_NOW + 200)));
    // A 1 ms interval with a 300 s margin, and a record expiring at now + 200, so the first cycle
    // already renews. Waiting for two requests shows the timer keeps firing.
    auto loop = TokenRefreshLoop::start(s.t.app, RefreshTiming{std::chrono::milliseconds(1), 300});
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(renewed.wait_for(lock, std::chrono::seconds(10), [&] { return requests >= 2; }));
    }
    loop->stop();
}

} // namespace
} // namespace norv
