/*
 * Tests how the Bridge is found, started, superseded and stopped. start_bridge first reads a
 * published record from the profile and probes its /api/health, adopting it as a service Bridge
 * only if the answer carries the record's process id; otherwise it spawns a sidecar child on a
 * localhost port and polls that child's health until it proves its identity, it exits or time runs
 * out. Most tests build a BridgeApp, whose spawner and HTTP client are scripted, so no process
 * runs and no socket opens. Results are read through BridgeState, the app's commands and emitted
 * events, and std::async drives overlapping runs.
 */
#include "bridge/bridge_state.hpp"
#include "bridge/bridge_supervisor.hpp"
#include "unit/bridge/bridge_fakes.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <thread>

namespace norv::testing {
namespace {

namespace fs = std::filesystem;

// Error text returned when no Bridge executable can be found; retry_bridge answers with the same
// text.
const std::string NOT_FOUND =
    "Bridge binary not found. Run 'dotnet build' or 'dotnet publish' for Corvane.Bridge first.";
// Error returned by a start whose poll was ended by a later start_bridge or by stop_bridge.
const std::string SUPERSEDED = "Bridge start was superseded by a newer start or a stop";

// Short time-outs and a 1 ms poll keep the tests fast; the tests check that the 50 ms value
// reaches each health request as its time-out.
BridgeStartTimings fast_timings() {
    BridgeStartTimings timings;
    timings.probe_timeout = std::chrono::milliseconds(50);
    timings.poll_interval = std::chrono::milliseconds(1);
    timings.request_timeout = std::chrono::milliseconds(50);
    return timings;
}

// An application whose Bridge executable exists (it is never run: the spawner is scripted).
struct BridgeApp {
    TestApp t;
    ScriptedSpawner spawner;
    ScriptedHttp http;
    // The fixture's profile folder; the published record, the logs and the executable are all
    // placed under it.
    fs::path home = *t.fixture.paths.profile;
    fs::path executable = home / "bin" / "Corvane.Bridge";

    // Routes process spawning and HTTP through the scripted fakes and points CORVANE_BRIDGE_BIN at
    // a file that exists, so the executable lookup succeeds; tests unset or empty the variable to
    // make the lookup fail.
    BridgeApp() {
        t.app->platform().processes = &spawner;
        t.app->platform().http = &http;
        fs::create_directories(executable.parent_path());
        // The contents don't matter, because the scripted spawner never runs the file; it only has
        // to exist.
        std::ofstream(executable) << "#!/bin/sh\n";
        t.fixture.env.set("CORVANE_BRIDGE_BIN", executable.string());
    }

    BridgeState& state() { return t.app->state<BridgeState>(); }
    // Status as rendered by bridge_status_json, for example {"type":"Failed","message":...} after
    // a failed poll.
    OrderedJson status() { return bridge_status_json(state().status.get()); }
    BridgeConnection connection() { return state().connection.get(); }

    // Payloads of every emitted event with this name, in emit order; bridge-ready carries null and
    // bridge-error carries the message.
    std::vector<Json> events(const std::string& name) const {
        std::vector<Json> payloads;
        for (const auto& event : t.fixture.events.emitted()) {
            if (event.event == name) {
                payloads.push_back(event.payload);
            }
        }
        return payloads;
    }

    // Writes the discovery record that start_bridge reads before it considers a sidecar; the text
    // is written as given, so malformed or duplicate-key JSON can be tested.
    void publish(const std::string& record) {
        fs::create_directories(home / ".corvane" / "bridge");
        std::ofstream(home / ".corvane" / "bridge" / "active.json") << record;
    }

    // Every request answers as a Bridge with this process id from the n-th request on.
    void answer_identity_from(int nth, std::uint32_t pid) {
        // The counter is shared and atomic because the answering function may run on the thread of
        // a background start. With nth 2, the first request is refused and the second and later
        // ones prove identity.
        auto count = std::make_shared<std::atomic<int>>(0);
        http.set([count, nth, pid](const HttpRequest&) -> Result<HttpResponse> {
            if (++*count < nth) {
                return make_error("Connection refused");
            }
            return identity_response(pid);
        });
    }
};

std::uint16_t port_of(const std::string& api_base) {
    const std::string prefix = "http://localhost:";
    EXPECT_EQ(api_base.rfind(prefix, 0), 0u) << api_base;
    return static_cast<std::uint16_t>(std::stoi(api_base.substr(prefix.size())));
}

// Checks a condition up to 4000 times, 1 ms apart, so it waits at least four seconds before giving
// up; used to wait until a background start has made its first health request.
template <typename Fn>
bool eventually(Fn condition) {
    for (int i = 0; i < 4000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// A record whose host is upper-case LOCALHOST and whose base ends in a slash is used exactly as
// written: the probe appends api/health without doubling the slash, a 204 counts as healthy, and
// no child is spawned.
TEST(BridgeStartDiscovery, AdoptsAPublishedServiceBridgeThatProvesItsIdentity) {
    BridgeApp b;
    b.publish(R"({"schemaVersion":1,"processId":777,"apiBase":"http://LOCALHOST:5300/","startedAt":"x"})");
    b.http.set([](const HttpRequest&) -> Result<HttpResponse> { return identity_response(777, 204); });

    ASSERT_TRUE(start_bridge(*b.t.app, fast_timings()));

    ASSERT_EQ(b.http.requests().size(), 1u);
    EXPECT_EQ(b.http.requests()[0].url, "http://LOCALHOST:5300/api/health");
    EXPECT_EQ(b.http.requests()[0].method, "GET");
    EXPECT_EQ(b.http.requests()[0].timeout, std::chrono::milliseconds(50));
    EXPECT_EQ(b.t.call("get_bridge_connection").value,
              Json::parse(R"({"mode":"service","apiBase":"http://LOCALHOST:5300/"})"));
    EXPECT_EQ(b.t.call("get_bridge_status").value, Json::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready"), std::vector<Json>{nullptr});
    EXPECT_TRUE(b.spawner.requests().empty());
}

// Every record here is rejected. The malformed ones (schema 2, an IPv6 host, a repeated key) are
// rejected without a probe; the well-formed one is probed once and rejected on a transport error,
// a 503 or a different pid. In each case exactly one child is spawned and becomes ready.
TEST(BridgeStartDiscovery, AnyFaultFallsBackToTheSidecarSilently) {
    struct Case {
        const char* label;
        const char* record;
        std::optional<HttpResponse> probe_answer; // nullopt: a transport error
        std::size_t probes;
    };
    const char* good = R"({"schemaVersion":1,"processId":777,"apiBase":"http://127.0.0.1:5300"})";
    const Case cases[] = {
        {"schema 2", R"({"schemaVersion":2,"processId":777,"apiBase":"http://127.0.0.1:5300"})",
         identity_response(777), 0},
        {"ipv6 host", R"({"schemaVersion":1,"processId":777,"apiBase":"http://[::1]:5300"})",
         identity_response(777), 0},
        {"duplicate",
         R"({"schemaVersion":1,"processId":777,"processId":777,"apiBase":"http://127.0.0.1:5300"})",
         identity_response(777), 0},
        {"unreachable", good, std::nullopt, 1},
        {"503", good, identity_response(777, 503), 1},
        {"other pid", good, identity_response(778), 1},
    };
    for (const auto& c : cases) {
        BridgeApp b;
        b.publish(c.record);
        auto probe_answer = c.probe_answer;
        // Requests to port 5300 get the case's probe answer. All other requests are the sidecar's
        // health checks, and they answer with the pid the spawner gives its first child, so the
        // sidecar always proves itself.
        b.http.set([&b, probe_answer](const HttpRequest& request) -> Result<HttpResponse> {
            if (request.url.find(":5300/") != std::string::npos) {
                return probe_answer ? Result<HttpResponse>(*probe_answer) : make_error("Connection refused");
            }
            return identity_response(static_cast<std::uint32_t>(b.spawner.next.pid));
        });

        ASSERT_TRUE(start_bridge(*b.t.app, fast_timings())) << c.label;
        auto requests = b.http.requests();
        // probes counts only the discovery requests; the +1 is the sidecar's single health check.
        ASSERT_EQ(requests.size(), c.probes + 1) << c.label;
        EXPECT_EQ(b.spawner.requests().size(), 1u) << c.label;
        EXPECT_EQ(b.connection().mode, BridgeMode::Sidecar) << c.label;
        EXPECT_EQ(requests.back().url, b.connection().api_base + "/api/health") << c.label;
        EXPECT_EQ(b.events("bridge-ready").size(), 1u) << c.label;
    }
}

TEST(BridgeStartSidecar, StartsTheChildAndWaitsForItsIdentity) {
    BridgeApp b;
    b.t.fixture.env.set("PATH", "/usr/bin");
    b.t.fixture.env.set("CORVANE_DEMO_MODE", "1");
    b.t.fixture.env.set("CORVANE_BRIDGE_ENVIRONMENT", "Staging");
    // The first health request is refused, so the start has to poll a second time; 4242 is the
    // first child's pid under the default script.
    b.answer_identity_from(2, 4242);

    ASSERT_TRUE(start_bridge(*b.t.app, fast_timings()));

    const auto port = port_of(b.connection().api_base);
    EXPECT_EQ(b.connection().mode, BridgeMode::Sidecar);
    ASSERT_EQ(b.spawner.requests().size(), 1u);
    const SpawnOptions spawned = b.spawner.requests()[0];
    EXPECT_EQ(spawned.program, b.executable.string());
    EXPECT_TRUE(spawned.args.empty());
    // The child's output goes to bridge.log in the logs folder, and that file already exists by
    // the time the spawn is requested.
    EXPECT_EQ(spawned.output_path, (b.home / ".corvane" / "logs" / "bridge.log").string());
    EXPECT_TRUE(fs::is_regular_file(spawned.output_path));
    // PATH and CORVANE_BRIDGE_BIN pass through to the child and CORVANE_DEMO_MODE is dropped. The
    // chosen port and the sidecar registry mode are added, and CORVANE_BRIDGE_ENVIRONMENT is also
    // copied into ASPNETCORE_ENVIRONMENT.
    const std::map<std::string, std::string> expected_env = {
        {"PATH", "/usr/bin"},
        {"CORVANE_BRIDGE_BIN", b.executable.string()},
        {"CORVANE_BRIDGE_ENVIRONMENT", "Staging"},
        {"CORVANE_BRIDGE_PORT", std::to_string(port)},
        {"CORVANE_BRIDGE_REGISTRY_MODE", "sidecar"},
        {"ASPNETCORE_ENVIRONMENT", "Staging"},
    };
    EXPECT_EQ(spawned.environment, expected_env);

    const auto requests = b.http.requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) {
        // Sidecar probes always use the localhost form with the chosen port.
        EXPECT_EQ(request.url, "http://localhost:" + std::to_string(port) + "/api/health");
        EXPECT_EQ(request.timeout, std::chrono::milliseconds(50));
    }
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready"), std::vector<Json>{nullptr});
    EXPECT_TRUE(b.events("bridge-error").empty());
}

// The demo variables are removed and an inherited port is overwritten (1 becomes 6001). With no
// environment name, ASPNETCORE_ENVIRONMENT becomes Production even though the parent had
// Development.
TEST(BridgeStartSidecar, ChildEnvironmentChanges) {
    const std::map<std::string, std::string> base = {{"HOME", "/h"},
                                                     {"CORVANE_DEMO_MODE", "1"},
                                                     {"CORVANE_DEMO_ALLOW_BYOK_AI", "1"},
                                                     {"CORVANE_BRIDGE_PORT", "1"},
                                                     {"ASPNETCORE_ENVIRONMENT", "Development"}};
    auto production = bridge_child_environment(base, 6001, std::nullopt);
    EXPECT_EQ(production, (std::map<std::string, std::string>{{"HOME", "/h"},
                                                              {"CORVANE_BRIDGE_PORT", "6001"},
                                                              {"CORVANE_BRIDGE_REGISTRY_MODE", "sidecar"},
                                                              {"ASPNETCORE_ENVIRONMENT", "Production"}}));
    // An empty name is passed on as it is.
    EXPECT_EQ(bridge_child_environment(base, 6001, std::string())["ASPNETCORE_ENVIRONMENT"], "");
}

// Each failure happens at or before the spawn. The start returns its text, the status stays
// Stopped and no bridge-error is emitted.
TEST(BridgeStartSidecar, FailuresBeforeTheSpawnChangeNoStatusAndEmitNothing) {
    struct Case {
        const char* label;
        std::function<void(BridgeApp&)> arrange;
        std::string expected;
    };
    const Case cases[] = {
        {"no executable", [](BridgeApp& b) { b.t.fixture.env.unset("CORVANE_BRIDGE_BIN"); }, NOT_FOUND},
        {"empty override", [](BridgeApp& b) { b.t.fixture.env.set("CORVANE_BRIDGE_BIN", ""); },
         "CORVANE_BRIDGE_BIN is set to '' but the file does not exist"},
        {"log is a folder",
         [](BridgeApp& b) { fs::create_directories(b.home / ".corvane" / "logs" / "bridge.log"); },
         "Cannot open log file: Is a directory"},
        {"spawn refused", [](BridgeApp& b) { b.spawner.fail_with = "Permission denied"; },
         "Failed to spawn Bridge: Permission denied"},
    };
    for (const auto& c : cases) {
        BridgeApp b;
        c.arrange(b);
        auto started = start_bridge(*b.t.app, fast_timings());
        ASSERT_FALSE(started) << c.label;
        EXPECT_EQ(started.error(), c.expected) << c.label;
        EXPECT_EQ(b.t.call("get_bridge_status").value, Json::parse(R"({"type":"Stopped"})")) << c.label;
        EXPECT_TRUE(b.events("bridge-error").empty()) << c.label;
        // The sidecar's address was set before the search and stays.
        EXPECT_EQ(b.connection().mode, BridgeMode::Sidecar);
        EXPECT_GT(port_of(b.connection().api_base), 0);
    }
}

// The child's script picks the failure: it exits with code 3 after answering "running" once, it is
// ended by signal 9 at its first status query, or it never exits while each request moves the test
// clock 2 s toward the 30 seconds named in the message. Each health answer is a 200 without
// identity headers, so none counts as ready. The start fails, records Failed with the message and
// emits that message once as bridge-error.
TEST(BridgeStartSidecar, PollFailuresAreRecordedAndEmitted) {
    struct Case {
        const char* label;
        ExitStatus exit;
        int running_queries;
        bool clock_runs;
        std::string expected;
    };
    const Case cases[] = {
        {"exit code", {3, std::nullopt}, 1, false, "Bridge exited with status: exit code: 3"},
        {"signal", {std::nullopt, 9}, 0, false, "Bridge exited with status: signal: 9"},
        {"time-out", {0, std::nullopt}, -1, true, "Health check timed out after 30 seconds"},
    };
    for (const auto& c : cases) {
        BridgeApp b;
        b.spawner.next.exit = c.exit;
        b.spawner.next.running_queries = c.running_queries;
        // A Bridge that answers without proving who it is; the time-out case lets each
        // request take two seconds of the test's clock.
        const bool clock_runs = c.clock_runs;
        b.http.set([&b, clock_runs](const HttpRequest&) -> Result<HttpResponse> {
            if (clock_runs) {
                b.t.fixture.clock.advance(std::chrono::seconds(2));
            }
            HttpResponse response;
            response.status = 200;
            return response;
        });

        auto started = start_bridge(*b.t.app, fast_timings());
        ASSERT_FALSE(started) << c.label;
        EXPECT_EQ(started.error(), c.expected) << c.label;
        EXPECT_EQ(b.status(), OrderedJson({{"type", "Failed"}, {"message", c.expected}})) << c.label;
        EXPECT_EQ(b.events("bridge-error"), std::vector<Json>{Json(c.expected)}) << c.label;
        EXPECT_TRUE(b.events("bridge-ready").empty()) << c.label;
    }
}

// A negative exit code is shown as its unsigned 32-bit value in hex, so -1073741510 becomes
// 0xc000013a; small positive codes and signals stay decimal.
TEST(BridgeStartSidecar, ExitStatusWithTheHighBitIsHexadecimal) {
    EXPECT_EQ(describe_exit_status({-1073741510, std::nullopt}), "exit code: 0xc000013a");
    EXPECT_EQ(describe_exit_status({1, std::nullopt}), "exit code: 1");
    EXPECT_EQ(describe_exit_status({std::nullopt, 15}), "signal: 15");
}

// The older start polls once an hour, so after its first refused request it sits in its wait. The
// newer start spawns a second child, pid 4243, which answers at once. The older call then returns
// SUPERSEDED without recording anything: the status stays Healthy and only one bridge-ready is
// seen.
TEST(BridgeStartRuns, ANewerRunEndsAnOlderPollWhichThenRecordsNothing) {
    BridgeApp b;
    b.http.set([](const HttpRequest&) -> Result<HttpResponse> { return make_error("Connection refused"); });
    auto slow = fast_timings();
    slow.poll_interval = std::chrono::hours(1);
    auto older = std::async(std::launch::async, [&] { return start_bridge(*b.t.app, slow); });
    // Waiting for the first request ensures the newer start begins while the older one is inside
    // its poll wait.
    ASSERT_TRUE(eventually([&] { return b.http.requests().size() == 1; }));
    ASSERT_EQ(b.status(), OrderedJson::parse(R"({"type":"Starting"})"));

    // The second child is 4243; the first never answers.
    b.answer_identity_from(1, 4243);
    ASSERT_TRUE(start_bridge(*b.t.app, fast_timings()));

    auto older_result = older.get();
    ASSERT_FALSE(older_result);
    EXPECT_EQ(older_result.error(), SUPERSEDED);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready").size(), 1u);
    EXPECT_TRUE(b.events("bridge-error").empty());
}

// stop_bridge during the hour-long wait kills the child exactly once, leaves the status Stopped
// and clears the stored child; the interrupted start returns SUPERSEDED and emits no error.
TEST(BridgeStartRuns, StopEndsAPollInProgress) {
    BridgeApp b;
    auto slow = fast_timings();
    slow.poll_interval = std::chrono::hours(1);
    auto started = std::async(std::launch::async, [&] { return start_bridge(*b.t.app, slow); });
    ASSERT_TRUE(eventually([&] { return b.http.requests().size() == 1; }));

    stop_bridge(*b.t.app);

    EXPECT_EQ(started.get().error(), SUPERSEDED);
    EXPECT_EQ(*b.spawner.kills, 1);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Stopped"})"));
    EXPECT_TRUE(b.events("bridge-error").empty());
    // child is read under child_mutex, the lock that guards it in BridgeState.
    std::lock_guard lock(b.state().child_mutex);
    EXPECT_EQ(b.state().child, nullptr);
}

// The fake answers with the latest child's pid (4242, then 4243), so each sidecar proves itself.
// retry_bridge kills the first child, spawns a second one and returns null with the status
// Healthy, which gives a second bridge-ready.
TEST(BridgeCommands, RetryStopsTheSidecarAndAnswersWhenTheNewOneIsReady) {
    BridgeApp b;
    b.http.set([&b](const HttpRequest&) -> Result<HttpResponse> {
        return identity_response(4242 + static_cast<std::uint32_t>(b.spawner.requests().size()) - 1);
    });
    ASSERT_TRUE(start_bridge(*b.t.app, fast_timings()));

    auto answer = b.t.call("retry_bridge");
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(answer.value, Json(nullptr));
    EXPECT_EQ(*b.spawner.kills, 1);
    EXPECT_EQ(b.spawner.requests().size(), 2u);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready").size(), 2u);
}

// A Bridge adopted from its published record is not this process's child, so a retry kills
// nothing, spawns nothing and leaves the status Healthy.
TEST(BridgeCommands, RetryOfAServiceBridgeTerminatesNothing) {
    BridgeApp b;
    b.publish(R"({"schemaVersion":1,"processId":777,"apiBase":"http://127.0.0.1:5300"})");
    b.http.set([](const HttpRequest&) -> Result<HttpResponse> { return identity_response(777); });
    ASSERT_TRUE(start_bridge(*b.t.app, fast_timings()));

    EXPECT_EQ(b.t.call("retry_bridge").value, Json(nullptr));
    EXPECT_EQ(*b.spawner.kills, 0);
    EXPECT_TRUE(b.spawner.requests().empty());
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
}

// Starting from Failed, a retry that cannot find the executable answers NOT_FOUND as a failure. It
// leaves the status Stopped rather than the earlier Failed and emits no bridge-error.
TEST(BridgeCommands, RetryWithoutAnExecutableAnswersTheTextAndLeavesStopped) {
    BridgeApp b;
    b.t.fixture.env.unset("CORVANE_BRIDGE_BIN");
    b.state().status.set(BridgeFailed{"Health check timed out after 30 seconds"});

    auto answer = b.t.call("retry_bridge");
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value, Json(NOT_FOUND));
    EXPECT_EQ(b.t.call("get_bridge_status").value, Json::parse(R"({"type":"Stopped"})"));
    EXPECT_TRUE(b.events("bridge-error").empty());
}

// open_bridge_logs creates the logs folder and hands bridge.log to the fixture's opener; an opener
// error comes back with the same "Cannot open log file: " prefix that a failed spawn log uses.
TEST(BridgeCommands, OpenBridgeLogsCreatesTheFolderAndPassesOnTheOpenersError) {
    BridgeApp b;
    const auto logs = b.home / ".corvane" / "logs";
    EXPECT_EQ(b.t.call("open_bridge_logs").value, Json(nullptr));
    EXPECT_TRUE(fs::is_directory(logs));
    EXPECT_EQ(b.t.fixture.opener.opened.back(), (logs / "bridge.log").string());

    b.t.fixture.opener.fail_with = "no launcher";
    auto failed = b.t.call("open_bridge_logs");
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.value, Json("Cannot open log file: no launcher"));
}

} // namespace
} // namespace norv::testing
