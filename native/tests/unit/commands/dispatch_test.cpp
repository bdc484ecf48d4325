/*
 * Tests command dispatch through a TestApp fixture. Each test builds a fresh app, issues commands
 * by name with t.call or dispatch_command, and checks the JSON answer together with the shared
 * state the command touched: the pause flag, bridge state, rate-limit table or opener record. The
 * cases cover start-up values, exact name matching and arguments rejected before a command body
 * runs. They also cover the per-command rate limit and how exceptions from commands, injected
 * platform services and background tasks become error answers or log lines while the process keeps
 * running.
 */
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

using namespace norv;
using norv::testing::TestApp;

// No setup has run, so each getter answers its state's initial value: sidecar mode with the local
// default API base, a Stopped bridge, Gray health and a null status.
TEST(Dispatch, AnswersFromTheValuesAtStartBeforeSetupRuns) {
    TestApp t;
    EXPECT_EQ(t.call("get_bridge_connection").value,
              Json::parse(R"({"mode":"sidecar","apiBase":"http://localhost:5100"})"));
    EXPECT_EQ(t.call("get_bridge_status").value, Json::parse(R"({"type":"Stopped"})"));
    EXPECT_EQ(t.call("get_health_state").value, Json("Gray"));
    EXPECT_EQ(t.call("get_norv_status").value, Json(nullptr));
}

TEST(Dispatch, TogglePauseFlipsTheFlagAndAnswersTheNewValue) {
    TestApp t;
    // Starting from false, the first toggle answers true and the second false. Reading the state
    // afterwards confirms that the flag itself went back to false, not only the answer.
    EXPECT_EQ(t.call("toggle_pause").value, Json(true));
    EXPECT_EQ(t.call("toggle_pause").value, Json(false));
    EXPECT_FALSE(t.app->state<HealthMonitorState>().paused.get());
}

TEST(Dispatch, ConnectionMembersKeepTheirOrder) {
    TestApp t;
    // The connection is set on BridgeState directly, without any command. The serializer is then
    // checked on its exact text, so the member order mode-then-apiBase is pinned.
    t.app->state<BridgeState>().connection.set({BridgeMode::Service, "http://127.0.0.1:6000"});
    auto reply = std::make_shared<norv::testing::CapturedReply>();
    // The answer text itself, not a re-parsed object, carries the order.
    EXPECT_EQ(to_json_text(bridge_connection_json(t.app->state<BridgeState>().connection.get())),
              R"({"mode":"service","apiBase":"http://127.0.0.1:6000"})");
    // A Failed status adds a message member after type, and the text is kept as given.
    t.app->state<BridgeState>().status.set(BridgeFailed{"Bridge exited: exit code: 3"});
    EXPECT_EQ(to_json_text(bridge_status_json(t.app->state<BridgeState>().status.get())),
              R"({"type":"Failed","message":"Bridge exited: exit code: 3"})");
}

TEST(Dispatch, NamesMatchExactlyAndCaseSensitively) {
    TestApp t;
    // Mixed case, a trailing space, the empty name and a plugin-style name all give NotFound, and
    // answered() stays false, so an unknown name sends nothing through the reply. The pause flag
    // checked after the loop shows that none of the near-misses reached toggle_pause.
    for (const char* name : {"Toggle_Pause", "TOGGLE_PAUSE", "toggle_pause ", "", "plugin:window|minimize"}) {
        auto reply = std::make_shared<norv::testing::CapturedReply>();
        EXPECT_EQ(dispatch_command(t.app, CommandCall{name, Json::object(), reply}), DispatchResult::NotFound)
            << name;
        EXPECT_FALSE(reply->answered());
    }
    EXPECT_FALSE(t.app->state<HealthMonitorState>().paused.get());
}

// One row of the bad-arguments table: the command to call, the args JSON and the exact error text
// expected.
struct BadArgsCase {
    const char* command;
    Json args;
    const char* expected;
};

class DispatchBadArgs : public ::testing::TestWithParam<BadArgsCase> {};

// An empty opener record shows the rejection happens before open_external_url's body, which would
// otherwise record the URL.
TEST_P(DispatchBadArgs, RejectsBeforeTheBodyRunsNamingCommandAndKey) {
    TestApp t;
    auto answer = t.call(GetParam().command, GetParam().args);
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value.get<std::string>(), GetParam().expected);
    EXPECT_TRUE(t.fixture.opener.opened.empty());
}

// Key lookup is case-sensitive, so URL does not satisfy url, and a null value counts as missing
// rather than as a wrong type. When args is not an object, the message has no key part and names
// only the command.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatchBadArgs,
    ::testing::Values(
        BadArgsCase{"open_external_url", Json::object(),
                    "invalid args `url` for command `open_external_url`: missing required key url"},
        BadArgsCase{
            "open_external_url", Json{{"url", 5}},
            "invalid args `url` for command `open_external_url`: invalid type: a number, expected a string"},
        BadArgsCase{"open_external_url", Json{{"URL", "https://x"}},
                    "invalid args `url` for command `open_external_url`: missing required key url"},
        BadArgsCase{
            "append_diagnostics_log", Json{{"text", Json::array()}},
            "invalid args `text` for command `append_diagnostics_log`: invalid type: an array, expected a "
            "string"},
        BadArgsCase{"complete_relay", Json{{"token", nullptr}},
                    "invalid args `token` for command `complete_relay`: missing required key token"},
        BadArgsCase{
            "start_relay", Json{{"redirectAfter", 7}},
            "invalid args `redirectAfter` for command `start_relay`: invalid type: a number, expected a "
            "string"},
        // Arguments that are not an object at all.
        BadArgsCase{"open_external_url", Json(nullptr),
                    "invalid args for command `open_external_url`: invalid type: null, expected an object"},
        BadArgsCase{"toggle_pause", Json::array(),
                    "invalid args for command `toggle_pause`: invalid type: an array, expected an object"},
        BadArgsCase{
            "complete_relay", Json("x"),
            "invalid args for command `complete_relay`: invalid type: a string, expected an object"}));

// Twenty rejected calls leave no entry for complete_relay in the rate-limit table. Argument
// checking therefore runs before the limiter records a call; otherwise the ten-per-second limit
// would have been reached.
TEST(Dispatch, RejectedArgumentsAreNotCountedByTheRateLimit) {
    TestApp t;
    for (int i = 0; i < 20; ++i) {
        auto answer = t.call("complete_relay", Json::object());
        ASSERT_NE(answer.value.get<std::string>().find("missing required key"), std::string::npos);
    }
    auto calls = t.app->state<RateLimitState>().calls.get();
    EXPECT_EQ(calls.count("complete_relay"), 0u);
}

// The first ten get_session calls may fail for other reasons, but none may be a rate-limit
// refusal, and the eleventh must be one. Fifty get_bridge_connection calls right after are never
// refused, so that command is not under the limit.
TEST(Dispatch, EleventhGetSessionInOneSecondIsRefusedAndConnectionNeverIs) {
    TestApp t;
    for (int i = 0; i < 10; ++i) {
        auto answer = t.call("get_session");
        if (!answer.success) {
            EXPECT_EQ(answer.value.get<std::string>().find("rate-limited"), std::string::npos);
        }
    }
    auto refused = t.call("get_session");
    EXPECT_FALSE(refused.success);
    EXPECT_EQ(refused.value, Json("rate-limited: max 10 calls/sec for `get_session`"));
    for (int i = 0; i < 50; ++i) {
        EXPECT_TRUE(t.call("get_bridge_connection").success);
    }
}

namespace {

// An opener that fails the way a library bug would: by throwing.
class ThrowingOpener : public Opener {
public:
    // Both methods throw instead of returning a Result error, so dispatch has to catch the
    // exception itself. The two messages differ so that each case can show that the exception's
    // what() text is copied into the answer.
    Result<void> open_url(const std::string&) override { throw std::runtime_error("the opener broke"); }
    Result<void> open_path(const std::string&) override {
        throw std::length_error("basic_string::_M_create");
    }
};

// A spawner that throws std::bad_alloc, used to reach retry_bridge's asynchronous path.
class ThrowingSpawner : public ProcessSpawner {
public:
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions&) override { throw std::bad_alloc(); }
};

} // namespace

TEST(Dispatch, AThrowInsideACommandBecomesItsErrorAndTheProgramGoesOn) {
    TestApp t;
    ThrowingOpener opener;
    ThrowingSpawner spawner;
    // The fixture's services are replaced through the platform pointers, so these locals must
    // outlive every call below.
    t.app->platform().opener = &opener;
    t.app->platform().processes = &spawner;
    // The bridge binary variable is pointed at an existing program so that retry_bridge reaches
    // the spawner, whose throw the third case expects.
    t.fixture.env.set("CORVANE_BRIDGE_BIN", "/bin/true");
    struct Case {
        const char* command;
        Json args;
        const char* error;
    };
    const Case cases[] = {
        {"open_external_url", Json{{"url", "https://docs.corvane.health/x"}},
         "command `open_external_url` failed: the opener broke"},
        {"open_bridge_logs", Json::object(), "command `open_bridge_logs` failed: basic_string::_M_create"},
        // Async: the throw happens on the runtime, and is answered from there.
        {"retry_bridge", Json::object(), "command `retry_bridge` failed: std::bad_alloc"},
    };
    // Each answer is a failure whose value is "command `<name>` failed: " followed by the
    // exception's text. For bad_alloc that text is std::bad_alloc, and the async case is answered
    // from the runtime.
    for (const auto& c : cases) {
        auto answer = t.call(c.command, c.args);
        EXPECT_FALSE(answer.success) << c.command;
        EXPECT_EQ(answer.value, Json(c.error)) << c.command;
    }
    // A later toggle_pause still answers true, showing that the app kept serving after the three
    // throws.
    EXPECT_EQ(t.call("toggle_pause").value, Json(true));
}

TEST(Dispatch, ABackgroundTaskThatThrowsIsWrittenToTheDiagnosticsLog) {
    TestApp t;
    // The second task sets this promise, and waiting on it shows the runtime still runs tasks
    // after the throwing one was spawned.
    std::promise<void> later_task_ran;
    t.app->spawn([] { throw std::runtime_error("a task broke"); });
    t.app->spawn([&] { later_task_ran.set_value(); });
    later_task_ran.get_future().wait();
    // The log file sits in the logs folder under the fixture's profile directory.
    const auto log =
        std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs" / "diagnostics.log";
    std::string text;
    // The write may land after the later task has finished, so the file is polled every 10 ms for
    // up to 200 tries, about two seconds, until its first line is non-empty.
    for (int i = 0; i < 200 && text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(log);
        std::getline(in, text);
    }
    // The logged line is a fixed prefix followed by the exception's what() text.
    EXPECT_EQ(text, "Norv: a background task failed: a task broke");
}
