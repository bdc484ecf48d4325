/*
 * Integration tests that run the Bridge supervisor with real child processes, HTTP through curl
 * and the system clock. RealBridgeApp builds an App from a headless fixture whose spawner, client
 * and clock are the real ones, points CORVANE_BRIDGE_BIN at a fake Bridge script and picks that
 * script's behaviour by mode. Each test calls start_bridge, then checks the status JSON, the
 * emitted events, the child's pid and the Bridge log; some also drive check_bridge_child or
 * run_health_cycle. SwappingSpawner changes the filesystem between the search for a development
 * build and the spawn, so the test can show which file actually ran.
 */
#include "app/app.hpp"
#include "bridge/bridge_child_watch.hpp"
#include "bridge/bridge_state.hpp"
#include "bridge/bridge_supervisor.hpp"
#include "fixtures/loopback_http_server.hpp"
#include "health/health_monitor.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/posix_system.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace norv::testing {
namespace {

namespace fs = std::filesystem;

// Timings for tests: each probe and request gives up after 500 ms, readiness is polled every 50
// ms, and a start still not ready after 20 seconds fails.
BridgeStartTimings quick_timings() {
    BridgeStartTimings timings;
    timings.probe_timeout = std::chrono::milliseconds(500);
    timings.ready_limit = std::chrono::seconds(20);
    timings.poll_interval = std::chrono::milliseconds(50);
    timings.request_timeout = std::chrono::milliseconds(500);
    return timings;
}

// The supervisor with real child processes, real HTTP and real time; the environment and
// the profile folder are the test's own.
struct RealBridgeApp {
    headless::Fixture fixture;
    // Declared before app, so app is destroyed first and never outlives the spawner, client or
    // clock that it points to.
    PosixProcessSpawner spawner;
    CurlHttpClient http;
    SystemClock clock;
    AppHandle app;

    // `processes` stands in for the real spawner when the test puts one between.
    explicit RealBridgeApp(const std::string& mode, ProcessSpawner* processes = nullptr) {
        // A test that passes its own spawner still gets the real client and clock.
        fixture.processes = processes ? processes : &spawner;
        fixture.http = &http;
        app = std::make_shared<App>(fixture.platform(), nullptr, 2);
        // The clock is swapped in after the App is built, so only later reads of the platform see
        // the system clock.
        app->platform().clock = &clock;
        // Only PATH is copied from the test process, and only when it is set.
        if (const char* path = std::getenv("PATH")) {
            fixture.env.set("PATH", path);
        }
        // The supervisor starts this script; the swap test unsets it so a development build has to
        // be found instead.
        fixture.env.set("CORVANE_BRIDGE_BIN", NORV_FIXTURES_DIR "/fake_bridge.mjs");
        fixture.env.set("CORVANE_DEMO_MODE", "1");
        // The fake Bridge's behaviour for the tests below: "ready", "exit:3", "kill", "anonymous"
        // or "silent".
        fixture.env.set("FAKE_BRIDGE_MODE", mode);
    }
    // This also runs after a test's own stop_bridge, so stopping a Bridge that is already stopped
    // must be harmless.
    ~RealBridgeApp() { stop_bridge(*app); }

    BridgeState& state() { return app->state<BridgeState>(); }
    OrderedJson status() { return bridge_status_json(state().status.get()); }
    fs::path home() const { return *fixture.paths.profile; }

    // Read under child_mutex, since a start, stop or health cycle may replace or clear the child;
    // 0 means there is no child, as with an adopted service Bridge.
    int child_pid() {
        std::lock_guard lock(state().child_mutex);
        return state().child ? state().child->pid() : 0;
    }

    // Payloads come back as dumped JSON in the order they were emitted, so a payload-less event
    // reads "null" and a string keeps its quotes.
    std::vector<std::string> events(const std::string& name) const {
        std::vector<std::string> texts;
        for (const auto& event : fixture.events.emitted()) {
            if (event.event == name) {
                texts.push_back(event.payload.dump());
            }
        }
        return texts;
    }

    // An absent log gives an empty string, because nothing can be read from a stream that failed
    // to open.
    std::string log() const {
        std::ifstream in(home() / ".corvane" / "logs" / "bridge.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// Signal 0 only checks that the process exists; the pid > 0 guard keeps kill(0, 0) from testing
// the whole process group instead.
bool process_exists(int pid) { return pid > 0 && ::kill(pid, 0) == 0; }

TEST(BridgeSupervision, StartsTheSidecarThenStopsIt) {
    RealBridgeApp b("ready");
    fs::create_directories(b.home() / ".corvane" / "logs");
    // A line from an earlier run, so the test can show that the new output is appended and not
    // truncated.
    std::ofstream(b.home() / ".corvane" / "logs" / "bridge.log") << "an earlier run\n";

    auto started = start_bridge(*b.app, quick_timings());
    ASSERT_TRUE(started) << started.error();
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready"), std::vector<std::string>{"null"});

    const int pid = b.child_pid();
    ASSERT_TRUE(process_exists(pid));
    const auto connection = b.state().connection.get();
    EXPECT_EQ(connection.mode, BridgeMode::Sidecar);
    const std::string port = connection.api_base.substr(std::string("http://localhost:").size());
    // The child's output is appended, with the environment the shell gave it.
    EXPECT_EQ(b.log().rfind("an earlier run\n", 0), 0u);
    // The fixture sets CORVANE_DEMO_MODE to 1, yet the child must report demo as unset.
    EXPECT_NE(b.log().find("fake bridge pid=" + std::to_string(pid) + " port=" + port +
                           " registry=sidecar environment=Production demo=<unset>"),
              std::string::npos)
        << b.log();
    EXPECT_NE(b.log().find("fake bridge writes to stderr too"), std::string::npos);

    stop_bridge(*b.app);
    // kill(pid, 0) still succeeds on a zombie, so this also requires that stop_bridge reaped the
    // child.
    EXPECT_FALSE(process_exists(pid));
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Stopped"})"));
    // Stopping leaves the last connection's address in place.
    EXPECT_EQ(b.state().connection.get().api_base, connection.api_base);
}

TEST(BridgeSupervision, AKilledChildTurnsTheStatusToFailedAndAnnouncesIt) {
    RealBridgeApp b("ready");
    ASSERT_TRUE(start_bridge(*b.app, quick_timings()));
    // A check while the child is alive must leave the status Healthy.
    check_bridge_child(*b.app);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));

    const int pid = b.child_pid();
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    const std::string failed = R"({"type":"Failed","message":"Bridge exited with status: signal: 9"})";
    // The health monitor's poll is what notices it.
    for (int i = 0; i < 100 && b.status() != OrderedJson::parse(failed); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        run_health_cycle(*b.app, std::chrono::milliseconds(200));
    }
    EXPECT_EQ(b.status(), OrderedJson::parse(failed));
    EXPECT_EQ(b.events("bridge-error"),
              std::vector<std::string>{R"("Bridge exited with status: signal: 9")"});
    // Told once, and a retry starts afresh.
    check_bridge_child(*b.app);
    EXPECT_EQ(b.events("bridge-error").size(), 1u);
    stop_bridge(*b.app);
    // A start after the stop must succeed although the previous child was killed.
    ASSERT_TRUE(start_bridge(*b.app, quick_timings()));
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
}

TEST(BridgeSupervision, RestartReplacesTheChild) {
    RealBridgeApp b("ready");
    ASSERT_TRUE(start_bridge(*b.app, quick_timings()));
    const int first = b.child_pid();
    stop_bridge(*b.app);
    ASSERT_TRUE(start_bridge(*b.app, quick_timings()));
    const int second = b.child_pid();
    EXPECT_NE(first, second);
    EXPECT_FALSE(process_exists(first));
    EXPECT_TRUE(process_exists(second));
    // One bridge-ready per successful start.
    EXPECT_EQ(b.events("bridge-ready").size(), 2u);
}

TEST(BridgeSupervision, AChildThatEndsBeforeAnsweringFailsTheStart) {
    const std::pair<std::string, std::string> cases[] = {
        {"exit:3", "Bridge exited with status: exit code: 3"},
        {"kill", "Bridge exited with status: signal: 9"},
    };
    for (const auto& [mode, text] : cases) {
        // A fresh app per case, so events and status from one case never leak into the next.
        RealBridgeApp b(mode);
        auto started = start_bridge(*b.app, quick_timings());
        ASSERT_FALSE(started) << mode;
        EXPECT_EQ(started.error(), text);
        EXPECT_EQ(b.status(), OrderedJson({{"type", "Failed"}, {"message", text}}));
        // The payload is the message as a JSON string, hence Json(text).dump() adds the quotes.
        EXPECT_EQ(b.events("bridge-error"), std::vector<std::string>{Json(text).dump()});
    }
}

TEST(BridgeSupervision, AChildThatNeverProvesItsIdentityTimesOut) {
    // "silent" never answers a request at all; each request's own limit keeps the overall
    // limit in force.
    for (const char* mode : {"anonymous", "silent"}) {
        RealBridgeApp b(mode);
        auto timings = quick_timings();
        // With each request capped at 200 ms, a request that never answers overruns the 1 second
        // limit by at most one request; the message gives the limit in whole seconds.
        timings.ready_limit = std::chrono::seconds(1);
        timings.request_timeout = std::chrono::milliseconds(200);
        auto started = start_bridge(*b.app, timings);
        ASSERT_FALSE(started) << mode;
        EXPECT_EQ(started.error(), "Health check timed out after 1 seconds");
        EXPECT_EQ(b.events("bridge-error").size(), 1u);
    }
}

TEST(BridgeSupervision, TakesAnotherPortWhenTheDefaultIsBusy) {
    // The holder occupies the default port for the whole test, so the sidecar has to be started on
    // another.
    LoopbackHttpServer holder([](const ReceivedRequest&) { return std::string(); }, DEFAULT_BRIDGE_PORT);
    RealBridgeApp b("ready");
    auto started = start_bridge(*b.app, quick_timings());
    ASSERT_TRUE(started) << started.error();
    EXPECT_NE(b.state().connection.get().api_base, "http://localhost:5100");
}

TEST(BridgeSupervision, AdoptsAServiceBridgeOnlyWhenItAnswersInTime) {
    // The identity headers name the same pid 4242 that active.json records below.
    LoopbackHttpServer service([](const ReceivedRequest&) {
        return LoopbackHttpServer::response(
            "HTTP/1.1 200 OK", {"x-corvane-bridge: Corvane.Bridge", "x-corvane-bridge-pid: 4242"}, "");
    });
    // Never answers, so the probe of the recorded service times out and the supervisor starts a
    // sidecar instead.
    LoopbackHttpServer stalled([](const ReceivedRequest&) { return std::optional<std::string>(); });
    const std::pair<LoopbackHttpServer*, BridgeMode> cases[] = {{&service, BridgeMode::Service},
                                                                {&stalled, BridgeMode::Sidecar}};
    for (const auto& [server, mode] : cases) {
        RealBridgeApp b("ready");
        fs::create_directories(b.home() / ".corvane" / "bridge");
        std::ofstream(b.home() / ".corvane" / "bridge" / "active.json")
            << R"({"schemaVersion":1,"processId":4242,"apiBase":")" << server->base() << "/\"}";
        auto started = start_bridge(*b.app, quick_timings());
        ASSERT_TRUE(started) << started.error();
        EXPECT_EQ(b.state().connection.get().mode, mode);
        EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
        if (mode == BridgeMode::Service) {
            EXPECT_EQ(b.state().connection.get().api_base, server->base() + "/");
            EXPECT_EQ(b.child_pid(), 0);
        }
    }
    // The adopted service's last request was the health route.
    EXPECT_EQ(service.requests().back().target, "/api/health");
}

// Runs `swap` after the search has checked the development Bridge and before the real
// spawner starts it, as another local user racing the start would change its path.
class SwappingSpawner : public ProcessSpawner {
public:
    explicit SwappingSpawner(std::function<void()> swap) : m_swap(std::move(swap)) {}
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) override {
        // The swap runs before the real spawn, after the supervisor has already chosen the file.
        m_swap();
        return m_real.spawn(options);
    }

private:
    std::function<void()> m_swap;
    PosixProcessSpawner m_real;
};

// The development Bridge that starts is the file that was checked, whatever is at its path by
// then. Both are scripts, so they run by their open file through their interpreter: the
// user's build that loads the stand-in Bridge, and the stand-in itself through the user's link.
TEST(BridgeSupervision, StartsTheDevelopmentBuildThatWasCheckedEvenIfItsPathChanges) {
    // The folder name includes the test process's pid, so two runs at once use separate trees.
    const fs::path tree = fs::temp_directory_path() / ("norv-swap-" + std::to_string(::getpid()));
    const fs::path work = tree / "a/b/c/work";
    const fs::path bin = tree / "a/corvane-cli/src/Corvane.Bridge/bin/Release/net8.0";
    const fs::path publish = bin / "publish";
    const fs::path candidate = publish / "Corvane.Bridge";
    // Only the impostor writes this file, so its absence shows that the impostor never ran.
    const fs::path marker = tree / "swapped";
    const fs::path before = fs::current_path();
    // Puts back the working directory and removes the tree even when an assertion ends the test
    // early.
    struct Restore {
        fs::path dir;
        fs::path tree;
        ~Restore() {
            fs::current_path(dir);
            fs::remove_all(tree);
        }
    } restore{before, tree};

    // A program of its own to put in the checked one's place.
    const auto write_impostor = [&](const fs::path& path) {
        fs::create_directories(path.parent_path());
        // Running the impostor would leave the marker and also fail the start with exit code 3.
        std::ofstream(path) << "#!/bin/sh\necho swapped > '" << marker.string() << "'\nexit 3\n";
        fs::permissions(path, fs::perms(0755));
    };
    const fs::path standin = NORV_STANDINS_DIR "/bridge/bridge.mjs";
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> swap;
    };
    const Case cases[] = {
        {"a build reached through the user's folder link, the link then pointed elsewhere",
         [&] {
             fs::create_directories(bin / "build-1");
             std::ofstream(bin / "build-1/Corvane.Bridge")
                 << "#!/usr/bin/env node\nimport(" << OrderedJson(standin.string()).dump() << ");\n";
             fs::permissions(bin / "build-1/Corvane.Bridge", fs::perms(0755));
             // The relative target "build-1" resolves inside bin, beside the link.
             fs::create_directory_symlink("build-1", publish);
             write_impostor(bin / "build-2/Corvane.Bridge");
         },
         [&] {
             // The swap points publish at build-2, whose Corvane.Bridge is the impostor.
             fs::remove(publish);
             fs::create_directory_symlink("build-2", publish);
         }},
        {"the user's link to the stand-in, then replaced by a file",
         [&] {
             fs::create_directories(publish);
             fs::create_symlink(standin, candidate);
         },
         [&] {
             fs::remove(candidate);
             write_impostor(candidate);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty tree.
        fs::remove_all(tree);
        fs::create_directories(work);
        c.arrange();
        // Every directory from bin and from work up to and including tree is set to 0755, whatever
        // the umask gave it.
        for (const fs::path& dir : {bin, work}) {
            for (fs::path up = dir; up != tree.parent_path(); up = up.parent_path()) {
                fs::permissions(up, fs::perms(0755));
            }
        }
        // The working directory is the only lead the supervisor gets once CORVANE_BRIDGE_BIN is
        // unset below.
        fs::current_path(work);

        SwappingSpawner swapping(c.swap);
        RealBridgeApp b("ready", &swapping);
        b.fixture.env.unset("CORVANE_BRIDGE_BIN");
        b.fixture.env.set("NORV_STANDIN_TICK_MS", "0");
        b.fixture.env.set("NORV_STANDIN_ALERTS_PER_HOUR", "0");
        auto started = start_bridge(*b.app, quick_timings());
        EXPECT_TRUE(started) << started.error() << "\n" << b.log();
        EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
        EXPECT_FALSE(fs::exists(marker));
        stop_bridge(*b.app);
        // The working directory goes back before the next case, whose first step removes the tree.
        fs::current_path(before);
    }
}

} // namespace
} // namespace norv::testing
