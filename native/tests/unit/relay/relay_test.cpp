/*
 * Tests the browser-relay sign-in: building the relay start URL, deriving the account host,
 * picking a token from deep links, turning a redeem response into tokens, and posting that token.
 * Fakes from the sign-in fixture stand in for HTTP, the secret store, windows, events and the
 * browser opener. Deep-link redemption runs on the app runtime. Tests therefore join the runtime,
 * and where window calls matter they run the main loop's pending work, before checking status,
 * stored secrets, events and the diagnostics log.
 */
#include "auth/auth_tasks.hpp"
#include "auth/token_store.hpp"
#include "platform/headless/headless_platform.hpp"
#include "relay/deep_link.hpp"
#include "relay/redeem.hpp"
#include "relay/relay_envelope.hpp"
#include "relay/relay_url.hpp"
#include "session/session.hpp"
#include "unit/auth/sign_in_fakes.hpp"

#include "build_settings.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace norv {
namespace {

using testing::jwt_with_claims;

TEST(RelayUrl, AppendsTheThreeParametersFormEncoded) {
    struct Case {
        std::string base;
        std::string next;
        std::string expected;
    };
    // The fixed scheme and redirect parameters, percent-encoded. Every expected URL ends with this
    // plus the encoded next value.
    const std::string tail = "scheme=corvane-norv&redirect=corvane-norv%3A%2F%2Fauth%2Fcallback&next=";
    // Form encoding turns a space into +, keeps * and encodes ~. An empty next leaves next= bare,
    // and a base ending in a slash gives a doubled slash before the path.
    const Case cases[] = {
        {"https://acct.example", "/", "https://acct.example/auth/relay/start?" + tail + "%2F"},
        {"https://acct.example", "/alerts", "https://acct.example/auth/relay/start?" + tail + "%2Falerts"},
        {"https://acct.example", "", "https://acct.example/auth/relay/start?" + tail},
        {"https://acct.example", "a b*~", "https://acct.example/auth/relay/start?" + tail + "a+b*%7E"},
        {"https://acct.example/", "/", "https://acct.example//auth/relay/start?" + tail + "%2F"},
        {"http://127.0.0.1:9/x#top", "/", "http://127.0.0.1:9/x?" + tail + "%2F#top/auth/relay/start"},
    };
    for (const auto& c : cases) {
        auto url = build_relay_url(c.base, c.next);
        ASSERT_TRUE(url) << c.base << ": " << url.error();
        EXPECT_EQ(*url, c.expected) << c.base;
    }
    // A base that already carries a query keeps it: the path is appended after it.
    auto with_query = build_relay_url("https://acct.example?q=1", "/");
    ASSERT_TRUE(with_query);
    EXPECT_EQ(*with_query, "https://acct.example/?q=1/auth/relay/start&" + tail + "%2F");
}

TEST(RelayUrl, ABaseThatIsNotAnAbsoluteUrlIsRefused) {
    // No text, no scheme, and an unclosed IPv6 bracket. The error must carry a reason after the
    // prefix.
    for (const char* base : {"", "acct.example", "https://[::1"}) {
        auto url = build_relay_url(base, "/");
        ASSERT_FALSE(url) << base;
        EXPECT_TRUE(url.error().starts_with("Invalid account URL: ")) << url.error();
        EXPECT_GT(url.error().size(), std::string("Invalid account URL: ").size());
    }
}

TEST(RelayUrl, TheAccountHostIsTheHostNameOfTheBaseInUse) {
    struct Case {
        std::optional<std::string> base;
        std::string host;
    };
    // With the variable unset, the build's account host is used. Otherwise the host is
    // lower-cased, stripped of user info and port, kept in brackets for IPv6, and converted to its
    // IDNA ASCII form.
    const Case cases[] = {
        {std::nullopt, build::ACCOUNT_HOST},
        {"http://127.0.0.1:4567", "127.0.0.1"},
        {"https://Acct.Example/base/?q=1#top", "acct.example"},
        {"https://user:pw@acct.example:8443", "acct.example"},
        {"http://[::1]:9/", "[::1]"},
        {"https://b\xC3\xBC"
         "cher.example",
         "xn--bcher-kva.example"},
        // A base that sign-in cannot use names no host.
        {"", ""},
        {"acct.example", ""},
        {"https://[::1", ""},
        {"mailto:someone@acct.example", ""},
    };
    // One environment serves every case, so each case sets or unsets the variable itself.
    headless::Environment env;
    for (const auto& c : cases) {
        if (c.base) {
            env.set(ACCOUNT_URL_VARIABLE, *c.base);
        } else {
            env.unset(ACCOUNT_URL_VARIABLE);
        }
        EXPECT_EQ(account_host(&env), c.host) << c.base.value_or("(unset)");
    }
}

TEST(DeepLink, TheNewestCallbackWithATokenIsChosen) {
    struct Case {
        std::vector<std::string> links;
        std::optional<std::string> token;
    };
    // Schemes of the same family match regardless of case, but a longer scheme does not. The host
    // must be auth, the authority needs its double slash, and an empty token counts as none. The
    // last link that carries a token wins, even over newer links without one. The first token
    // parameter is taken and form-decoded, and invalid UTF-8 becomes the replacement character. A
    // bare token key with no value yields nothing rather than the later value.
    const Case cases[] = {
        {{"corvane-norv://auth/callback?token=abc"}, "abc"},
        {{"corvane://auth/callback?token=abc"}, "abc"},
        {{"CORVANE-Other://auth/callback/?token=abc"}, "abc"},
        {{"corvane-norv://auth/callbackish?x=1&token=abc"}, "abc"},
        {{"corvane-norv://auth/callback?token="}, std::nullopt},
        {{"corvane-norv://auth/other?token=abc"}, std::nullopt},
        {{"corvanex://auth/callback?token=abc"}, std::nullopt},
        {{"corvane-norv://Auth.example/callback?token=abc"}, std::nullopt},
        {{"corvane-norv:auth/callback?token=abc"}, std::nullopt},
        {{"corvane-norv://other/callback?token=a", "corvane-norv://auth/callback?token=b"}, "b"},
        {{"corvane-norv://auth/callback?x=1", "corvane-norv://auth/callback?token=b"}, "b"},
        {{"corvane-norv://auth/callback?token=a", "corvane-norv://auth/callback?x=1"}, "a"},
        {{"corvane-norv://auth/callback?token=a", "corvane-norv://other/x",
          "corvane://auth/callback?token=c"},
         "c"},
        {{"corvane-norv://auth/callback?token=a+b%21&token=second"}, "a b!"},
        {{"corvane-norv://auth/callback?&&token&token=late"}, std::nullopt},
        {{"corvane-norv://auth/callback?token=%FF"}, "\xEF\xBF\xBD"},
        {{"not a url", "corvane-norv://auth/callback?token=b"}, "b"},
        {{"corvane-norv://auth/callback?token=b", "http://[broken"}, "b"},
        {{"not a url"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(relay_token_from_links(c.links), c.token) << (c.links.empty() ? "" : c.links.front());
    }
}

// Only the access token varies. The other fields are fixed and reappear in the expected
// OAuthTokens below.
std::string redeem_value(const std::string& access_token) {
    return R"({"access_token":")" + access_token +
           R"(","refresh_token":"rt","expires_at":1900000000,"user":{"id":"u","email":"e@x"},)"
           R"("supabase_url":"https://p.example","supabase_publishable_key":"pk"})";
}

TEST(RedeemAnswer, ChecksInOrder) {
    struct Case {
        int status;
        std::string body;
        std::string failure;
    };
    // ok false with an error object gives the error's message. ok false without one gives the
    // status and its reason phrase, unknown codes included. ok true without a usable value reports
    // the value missing. Anything else off the expected shape is a parse failure: a duplicate key,
    // non-JSON text, no ok member, no supabase_url, an error without a code, or a fractional
    // expiry.
    const Case cases[] = {
        {401, R"({"ok":false})", "redeem returned status 401 Unauthorized"},
        {200, R"({"ok":false,"value":null})", "redeem returned status 200 OK"},
        {299, R"({"ok":false})", "redeem returned status 299 <unknown status code>"},
        {400, R"({"ok":false,"error":{"code":"E","message":"Token expired"}})", "Token expired"},
        {200, R"({"ok":true})", "redeem response missing value"},
        {200, R"({"ok":true,"value":null})", "redeem response missing value"},
        {200, R"({"ok":true,"ok":true})", "redeem parse failed: "},
        {200, "<html>", "redeem parse failed: "},
        {500, R"({"value":null})", "redeem parse failed: "},
        {200,
         R"({"ok":true,"value":{"access_token":"a","refresh_token":"r","expires_at":1,)"
         R"("user":{"id":"u","email":"e"},"supabase_publishable_key":"k"}})",
         "redeem parse failed: "},
        {200, R"({"ok":false,"error":{"message":"m"}})", "redeem parse failed: "},
        {200,
         R"({"ok":true,"value":{"access_token":"a","refresh_token":"r","expires_at":1.5,)"
         R"("user":{"id":"u","email":"e"},"supabase_url":"u","supabase_publishable_key":"k"}})",
         "redeem parse failed: "},
    };
    for (const auto& c : cases) {
        auto tokens = tokens_from_redeem_answer(c.status, c.body);
        ASSERT_FALSE(tokens) << c.body;
        // Parse failures append parser detail, so a failure ending in ": " is checked only as a
        // prefix.
        if (c.failure.ends_with(": ")) {
            EXPECT_TRUE(tokens.error().starts_with(c.failure)) << c.body << " -> " << tokens.error();
        } else {
            EXPECT_EQ(tokens.error(), c.failure) << c.body;
        }
    }
}

TEST(RedeemAnswer, SuccessBuildsARelayRecordWhateverTheStatus) {
    // Member order and extra members do not matter, and the positional array form decodes to the
    // same record.
    const std::string bodies[] = {
        R"({"extra":1,"value":)" + redeem_value("a") + R"(,"ok":true,"error":null})",
        R"([true,["a","rt",1900000000,["u","e@x",true],"https://p.example","pk"]])",
    };
    for (const auto& body : bodies) {
        // Status 500 shows that success is decided by the body, not the status.
        auto tokens = tokens_from_redeem_answer(500, body);
        ASSERT_TRUE(tokens) << body << ": " << tokens.error();
        // The provider is filled in as relay, though neither body carries it.
        EXPECT_EQ(*tokens, (OAuthTokens{"a", "rt", 1900000000, "e@x", "relay", "https://p.example", "pk"}));
    }
}

TEST(RedeemRelayToken, PostsTheTokenToTheRedeemEndpointWithATimeLimit) {
    testing::SignInApp s;
    s.t.fixture.env.set("CORVANE_ACCOUNT_URL", "http://127.0.0.1:7/base/");
    s.http.answer(200, R"({"ok":true,"value":)" + redeem_value("a") + "}");
    auto tokens = redeem_relay_token(s.app(), "one \"time\"");
    ASSERT_TRUE(tokens) << tokens.error();
    auto requests = s.http.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The base's trailing slash is kept, so the endpoint follows a doubled slash.
    EXPECT_EQ(requests[0].url, "http://127.0.0.1:7/base//api/auth/relay/redeem");
    // The token is JSON-escaped inside the body.
    EXPECT_EQ(requests[0].body, R"({"token":"one \"time\""})");
    EXPECT_EQ(requests[0].headers,
              (std::vector<std::pair<std::string, std::string>>{{"content-type", "application/json"}}));
    EXPECT_EQ(requests[0].timeout, std::chrono::seconds(30));
    // On success the tokens are written to the secret store in write_tokens_json form.
    EXPECT_EQ(s.store.secret(), write_tokens_json(*tokens));
}

TEST(RedeemRelayToken, RequestAndStoreFailures) {
    testing::SignInApp s;
    s.http.fail("Timeout was reached");
    auto failed = redeem_relay_token(s.app(), "t");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "redeem request failed: Timeout was reached");
    // With no account URL in the environment, the built-in account address is used.
    EXPECT_EQ(s.http.requests()[0].url, "https://account.corvane.health/api/auth/relay/redeem");

    s.http.answer(200, R"({"ok":true,"value":)" + redeem_value("a") + "}");
    s.store.fail_writes = true;
    auto unstored = redeem_relay_token(s.app(), "t");
    ASSERT_FALSE(unstored);
    // A store failure after a good redeem is still a failure, with its own prefix.
    EXPECT_EQ(unstored.error(), "keychain store failed: Store failed: access denied");
}

TEST(DeepLinkRedemption, SuccessStoresAnnouncesAndBringsTheWindowBack) {
    testing::SignInApp s;
    auto& window = *s.t.fixture.windows.windows.front();
    window.visible = false;
    const std::string access = jwt_with_claims(R"({"sub":"user-7"})");
    s.http.answer(200, R"({"ok":true,"value":)" + redeem_value(access) + "}");

    // Only the first token parameter is used, and it is form-decoded; the posted body confirms a
    // b!.
    handle_deep_link(s.t.app, {"corvane-norv://auth/callback?token=a+b%21&token=no"});
    // Redemption runs on the runtime. Joining waits for it, and the loop then runs the window work
    // it posted.
    s.t.app->join_runtime();
    s.t.fixture.loop.run_pending();

    EXPECT_EQ(s.http.requests().at(0).body, R"({"token":"a b!"})");
    // The session's user id comes from the sub claim of the access token.
    EXPECT_EQ(s.app().state<SessionState>().session.get()->user.id, "user-7");
    EXPECT_TRUE(std::holds_alternative<AuthConnected>(s.app().state<AuthState>().status.get()));
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed"}));
    // The payload as it leaves for the page: "type" first, the members in their fixed order.
    EXPECT_EQ(to_json_text(s.t.fixture.events.emitted().at(0).payload),
              R"({"type":"Connected","email":"e@x","provider":"relay","expires_at":1900000000})");
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
    // The window is shown before it is focused.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "set_focus"}));
}

TEST(DeepLinkRedemption, OfABatchOnlyTheNewestGoodLinkIsRedeemedAndTheOthersAreLogged) {
    struct Case {
        std::vector<std::string> links;
        std::string redeemed;
        std::string line;
    };
    const Case cases[] = {
        // The start link and those of two launches that raced it, delivered together.
        {{"corvane-norv://auth/callback?token=first", "corvane-norv://auth/callback?token=second",
          "corvane-norv://auth/callback?token=third"},
         "third",
         "Norv: 2 sign-in link(s) were not redeemed (2 older than a newer one, 0 malformed, 0 without a "
         "token)"},
        // A malformed link and a callback without a token, both newer than the good one.
        {{"corvane-norv://auth/callback?token=good", "http://[broken", "corvane-norv://auth/callback?token="},
         "good",
         "Norv: 2 sign-in link(s) were not redeemed (0 older than a newer one, 1 malformed, 1 without a "
         "token)"},
    };
    for (const auto& c : cases) {
        testing::SignInApp s;
        s.http.answer(200, R"({"ok":true,"value":)" + redeem_value(jwt_with_claims(R"({"sub":"u"})")) + "}");
        handle_deep_link(s.t.app, c.links);
        s.t.app->join_runtime();
        ASSERT_EQ(s.http.requests().size(), 1u);
        EXPECT_EQ(s.http.requests().at(0).body, R"({"token":")" + c.redeemed + R"("})");
        // The links that were passed over do not stop the chosen one from signing in.
        EXPECT_TRUE(std::holds_alternative<AuthConnected>(s.app().state<AuthState>().status.get()));
        // Links that were not redeemed are reported as one line in the diagnostics log under the
        // profile.
        std::ifstream log(std::filesystem::path(*s.t.fixture.paths.profile) / ".corvane" / "logs" /
                          "diagnostics.log");
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_EQ(text.str(), c.line + "\n");
    }
    // A single good link leaves nothing unredeemed.
    EXPECT_EQ(choose_relay_link({"corvane-norv://auth/callback?token=only"}).unredeemed(), 0u);
}

TEST(DeepLinkRedemption, FailureSetsTheErrorStatusAndLeavesTheRestAlone) {
    testing::SignInApp s;
    s.store.put("previous");
    set_session(s.app(), Session{"kept", 1, {}});
    s.http.answer(401, R"({"ok":false})");
    // Returns with the status already set, so no runtime join is needed before the checks.
    redeem_deep_link_token(s.t.app, "t");
    auto status = s.app().state<AuthState>().status.get();
    ASSERT_TRUE(std::holds_alternative<AuthError>(status));
    EXPECT_EQ(std::get<AuthError>(status).message,
              "Authentication failed: redeem returned status 401 Unauthorized");
    // Only the auth status event goes out, and the store and session keep their earlier values.
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed"}));
    EXPECT_EQ(s.store.secret(), "previous");
    EXPECT_EQ(s.app().state<SessionState>().session.get()->access_token, "kept");
}

// A link that starts Norv is redeemed while the page still loads, so its failure goes out
// before anything listens. The page reads the session as soon as it listens: that read gives
// the failure again, once, unless a later status has replaced it.
TEST(DeepLinkRedemption, TheLastFailureIsGivenAgainAtThePagesFirstSessionRead) {
    struct Case {
        const char* what;
        std::function<void(testing::SignInApp&)> happen;
        std::optional<std::string> given_again;
        // The page read its session before: it was listening, and heard the failure once.
        bool page_read_before = false;
    };
    // Answers with the server's refusal so that the error status carries its message.
    const auto refused_link = [](testing::SignInApp& s) {
        s.http.answer(400, R"({"ok":false,"error":{"code":"INVALID","message":"Relay token is invalid"}})");
        handle_deep_link(s.t.app, {"corvane-norv://auth/callback?token=refused"});
        s.t.app->join_runtime();
    };
    // Redeemed in place: the runtime takes no more work once joined.
    const auto signed_in = [](testing::SignInApp& s) {
        s.http.answer(200, R"({"ok":true,"value":)" + redeem_value(jwt_with_claims(R"({"sub":"u"})")) + "}");
        redeem_deep_link_token(s.t.app, "good");
    };
    const Case cases[] = {
        {"a refused start link", refused_link,
         R"({"type":"Error","message":"Authentication failed: Relay token is invalid"})"},
        {"a session that expired unrenewed",
         [](testing::SignInApp& s) {
             // The session and the stored tokens both expire at the fixture's current time, and
             // the refresh pass ends in the expired-session error.
             set_session(s.app(), Session{"x", testing::TEST_NOW, {}});
             s.store.put(write_tokens_json(
                 OAuthTokens{"a", "r", testing::TEST_NOW, "e@x", std::nullopt, std::nullopt, std::nullopt}));
             token_refresh_cycle(s.app(), 300);
         },
         R"({"type":"Error","message":"Session expired — sign in again"})"},
        {"a refused link, then a sign-in",
         [&](testing::SignInApp& s) {
             refused_link(s);
             signed_in(s);
         },
         std::nullopt},
        {"a refused link, then a sign-out",
         [&](testing::SignInApp& s) {
             refused_link(s);
             ASSERT_TRUE(s.t.call("sign_out").success);
         },
         std::nullopt},
        {"a sign-in", signed_in, std::nullopt},
        {"a refused link once the page listens", refused_link, std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::SignInApp s;
        // Reading before the failure means the page already heard it, so nothing is repeated.
        if (c.page_read_before) {
            ASSERT_TRUE(s.t.call("get_session").success);
        }
        c.happen(s);
        // Only events from the read below are compared.
        const std::size_t before = s.t.fixture.events.emitted().size();
        ASSERT_TRUE(s.t.call("get_session").success);
        auto events = s.t.fixture.events.emitted();
        std::vector<std::string> given;
        for (std::size_t i = before; i < events.size(); ++i) {
            given.push_back(events[i].event + " " + to_json_text(events[i].payload));
        }
        // A case with nothing to repeat expects no events at all.
        EXPECT_EQ(given, c.given_again ? std::vector<std::string>{"cloud-auth-changed " + *c.given_again}
                                       : std::vector<std::string>{});
        // Once given, it is the page's: later reads say nothing more.
        ASSERT_TRUE(s.t.call("get_session").success);
        EXPECT_EQ(s.t.fixture.events.emitted().size(), events.size());
    }
}

TEST(StartRelay, OpensTheRelayPageOrSaysWhyNot) {
    testing::SignInApp s;
    s.t.fixture.env.set("CORVANE_ACCOUNT_URL", "https://acct.example");
    // A missing and a null redirectAfter both give next=%2F, so the two URLs are identical.
    for (Json args : {Json::object(), Json{{"redirectAfter", nullptr}}, Json{{"redirectAfter", "/alerts"}}}) {
        auto answer = s.t.call("start_relay", args);
        ASSERT_TRUE(answer.success) << answer.value;
        EXPECT_TRUE(answer.value.is_null());
    }
    ASSERT_EQ(s.t.fixture.opener.opened.size(), 3u);
    EXPECT_TRUE(s.t.fixture.opener.opened[0].ends_with("&next=%2F"));
    EXPECT_EQ(s.t.fixture.opener.opened[1], s.t.fixture.opener.opened[0]);
    EXPECT_TRUE(s.t.fixture.opener.opened[2].ends_with("&next=%2Falerts"));

    // An opener failure comes back as the value, with its reason appended.
    s.t.fixture.opener.fail_with = "no handler";
    EXPECT_EQ(s.t.call("start_relay").value, "Failed to open browser: no handler");
    s.t.fixture.env.set("CORVANE_ACCOUNT_URL", "nowhere");
    auto invalid = s.t.call("start_relay");
    EXPECT_FALSE(invalid.success);
    EXPECT_TRUE(invalid.value.get<std::string>().starts_with("Invalid account URL: "));
    // Opening the relay page emits no events, whether it succeeds or fails.
    EXPECT_TRUE(s.event_names().empty());
}

TEST(CompleteRelay, AnswersTheSessionWithoutTouchingTheWindow) {
    testing::SignInApp s;
    auto& window = *s.t.fixture.windows.windows.front();
    window.visible = false;
    const std::string access = jwt_with_claims(R"({"sub":"user-7"})");
    s.http.answer(200, R"({"ok":true,"value":)" + redeem_value(access) + "}");
    // An empty token is still posted rather than refused.
    auto answer = s.t.call("complete_relay", {{"token", ""}});
    ASSERT_TRUE(answer.success) << answer.value;
    EXPECT_EQ(answer.value["user"]["id"], "user-7");
    EXPECT_EQ(s.http.requests().at(0).body, R"({"token":""})");
    EXPECT_EQ(s.event_names(), (std::vector<std::string>{"cloud-auth-changed", "session-changed"}));
    s.t.fixture.loop.run_pending();
    // Unlike the deep-link path, completion does not show or focus the window, even after the loop
    // runs.
    EXPECT_TRUE(window.calls.empty());

    s.http.answer(200, R"({"ok":true})");
    auto failed = s.t.call("complete_relay", {{"token", "t"}});
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.value, "redeem response missing value");
    // A failed completion emits no event, so the count stays at the two from the success.
    EXPECT_EQ(s.event_names().size(), 2u);
}

} // namespace
} // namespace norv
