#include "app/app.hpp"
#include "bridge/bridge_state.hpp"
#include "bridge/bridge_supervisor.hpp"
#include "health/health_monitor.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/posix_system.hpp"
#include "tray/tray.hpp"
#include "unit/health/health_fakes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

namespace norv::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The health monitor against the stand-in Bridge as its sidecar: a real child process,
// real HTTP on loopback, the tray and notifier recorded.
struct StandInBridgeApp {
    headless::Fixture fixture;
    PosixProcessSpawner spawner;
    CurlHttpClient http;
    SystemClock clock;
    FakeTray tray;
    FakeNotifier notifier;
    AppHandle app;

    StandInBridgeApp() {
        fixture.processes = &spawner;
        fixture.http = &http;
        fixture.tray = &tray;
        fixture.notifier = &notifier;
        app = std::make_shared<App>(fixture.platform(), nullptr, 2);
        app->platform().clock = &clock;
        if (const char* path = std::getenv("PATH")) {
            fixture.env.set("PATH", path);
        }
        fixture.env.set("CORVANE_BRIDGE_BIN", NORV_STANDINS_DIR "/bridge/bridge.mjs");
        // A quiet fleet: no live traffic and no simulated alerts beside the test's own.
        fixture.env.set("NORV_STANDIN_TICK_MS", "0");
        fixture.env.set("NORV_STANDIN_ALERTS_PER_HOUR", "0");
        fs::copy(shipped_icons_dir(), fs::path(fixture.paths.resources) / "icons",
                 fs::copy_options::recursive);
        tray.created = true;
        tray.id = TRAY_ID;
    }
    ~StandInBridgeApp() {
        if (const int pid = child_pid()) {
            ::kill(pid, SIGCONT);
        }
        stop_bridge(*app);
    }

    Result<void> start() {
        BridgeStartTimings timings;
        timings.probe_timeout = 2s;
        timings.ready_limit = 60s;
        timings.poll_interval = 100ms;
        timings.request_timeout = 2s;
        auto started = start_bridge(*app, timings);
        if (!started) {
            return make_error(started.error());
        }
        return ok();
    }

    int child_pid() {
        auto& state = app->state<BridgeState>();
        std::lock_guard lock(state.child_mutex);
        return state.child ? state.child->pid() : 0;
    }

    std::string api_base() { return app->state<BridgeState>().connection.get().api_base; }

    // Steers the stand-in through its control routes; the body is sent as written.
    Result<void> control(const std::string& path, const std::string& body) {
        HttpRequest request;
        request.method = "POST";
        request.url = api_base() + path;
        request.headers = {{"content-type", "application/json"}};
        request.body = body;
        request.timeout = 10s;
        // The stand-in answers with what it raised, which may be as long as what was sent.
        request.max_body_bytes = std::max(request.max_body_bytes, 2 * body.size());
        auto answer = http.send(request);
        if (!answer) {
            return make_error(answer.error());
        }
        if (answer->status >= 300) {
            return make_error(std::to_string(answer->status) + " " + answer->body);
        }
        return ok();
    }

    void cycle(std::chrono::milliseconds timeout) {
        run_health_cycle(*app, timeout);
        fixture.loop.run_pending();
    }

    OrderedJson status() { return bridge_status_json(app->state<BridgeState>().status.get()); }
    HealthState colour() { return app->state<HealthMonitorState>().health.get(); }

    std::vector<std::string> events(const std::string& name) const {
        std::vector<std::string> texts;
        for (const auto& event : fixture.events.emitted()) {
            if (event.event == name) {
                texts.push_back(event.payload.dump());
            }
        }
        return texts;
    }
};

TEST(HealthMonitorWithTheStandInBridge, TenThousandAlertsInTheHourStillNotifyAndTheCutIsLoggedOnce) {
    StandInBridgeApp b;
    ASSERT_TRUE(b.start());
    HttpRequest flood;
    flood.method = "POST";
    flood.url = b.api_base() + "/__control/alerts";
    flood.headers = {{"content-type", "application/json"}};
    flood.body =
        R"({"count":10000,"severity":"critical","sendingApplication":"FLOOD-LAB","summary":"newest"})";
    flood.timeout = 60s;
    auto raised = b.http.send(flood);
    ASSERT_TRUE(raised) << raised.error();
    ASSERT_EQ(raised->status, 201) << raised->body;

    b.cycle(20s);
    b.cycle(20s);

    // The list of the hour is far past the read limit: what fits is read, newest first.
    const auto alerts = b.app->state<HealthMonitorState>().recent_alerts.get();
    EXPECT_GT(alerts.size(), 1000u);
    EXPECT_LT(alerts.size(), 10000u);
    ASSERT_TRUE(b.notifier.wait_for(1));
    EXPECT_EQ(b.notifier.shown.at(0).title, "Norv: Critical Alert");
    EXPECT_EQ(b.notifier.shown.at(0).body, "newest");
    EXPECT_NE(b.colour(), HealthState::Gray);

    b.app->join_runtime();
    std::ifstream log(fs::path(*b.fixture.paths.profile) / ".corvane" / "logs" / "diagnostics.log");
    std::stringstream text;
    text << log.rdbuf();
    const std::string line =
        "Norv: the Bridge's alerts of the last hour passed the 4 MiB read limit; the first " +
        std::to_string(alerts.size()) + " were read and the rest left out\n";
    EXPECT_EQ(text.str(), line);
}

TEST(HealthMonitorWithTheStandInBridge, AnAlertWithALoneSurrogateSilencesNoneOfTheOthers) {
    StandInBridgeApp b;
    ASSERT_TRUE(b.start());
    // JSON may escape a surrogate without its partner, and the Bridge then answers it so.
    ASSERT_TRUE(b.control(
        "/__control/alerts",
        R"({"severity":"warning","sendingApplication":"LONE-LAB","summary":"Lone \ud800 surrogate"})"));
    ASSERT_TRUE(b.control("/__control/overall-status", R"({"overallStatus":"degraded \udfff"})"));
    b.cycle(10s);
    ASSERT_TRUE(b.notifier.wait_for(1));
    EXPECT_EQ(b.notifier.shown.at(0).title, "Norv: Warning");
    EXPECT_EQ(b.notifier.shown.at(0).body, "Lone \xEF\xBF\xBD surrogate");
    // The status is read, word and all; the word is none the colour rule knows.
    const auto status = b.app->state<HealthMonitorState>().last_status.get();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->overall_status, "degraded \xEF\xBF\xBD");
    EXPECT_EQ(b.colour(), HealthState::Gray);

    // A plain critical alert raised next, while the first stays in the hour's list.
    ASSERT_TRUE(b.control("/__control/overall-status", R"({"overallStatus":null})"));
    ASSERT_TRUE(
        b.control("/__control/alerts",
                  R"({"severity":"critical","sendingApplication":"PLAIN-LAB","summary":"Plain critical"})"));
    b.cycle(10s);
    ASSERT_TRUE(b.notifier.wait_for(2));
    EXPECT_EQ(b.notifier.shown.at(1).title, "Norv: Critical Alert");
    EXPECT_EQ(b.notifier.shown.at(1).body, "Plain critical");
    EXPECT_NE(b.colour(), HealthState::Gray);
}

TEST(HealthMonitorWithTheStandInBridge, NoAlertKeepsAnotherFromBeingNotified) {
    StandInBridgeApp b;
    ASSERT_TRUE(b.start());
    // A plain critical alert, then a newer one that holds a number past a double's range and
    // a member nested past the depth limit, JSON the page reads all the same.
    ASSERT_TRUE(
        b.control("/__control/alerts",
                  R"({"severity":"critical","sendingApplication":"PLAIN-LAB","summary":"Plain critical"})"));
    const std::string nested = std::string(600, '[') + std::string(600, ']');
    ASSERT_TRUE(b.control("/__control/alerts", Json{{"severity", "warning"},
                                                    {"sendingApplication", "HOSTILE-RIS"},
                                                    {"summary", "Hostile warning"},
                                                    {"rawMembers", R"("score":1e400,"extra":)" + nested}}
                                                   .dump()));
    b.cycle(10s);
    ASSERT_TRUE(b.notifier.wait_for(2));
    EXPECT_EQ(b.notifier.shown.at(0).title, "Norv: Warning");
    EXPECT_EQ(b.notifier.shown.at(0).body, "Hostile warning");
    EXPECT_EQ(b.notifier.shown.at(1).title, "Norv: Critical Alert");
    EXPECT_EQ(b.notifier.shown.at(1).body, "Plain critical");

    // An alert larger than the read limit, with a NUL in its summary, between two plain ones
    // raised in the same cycle: notified from what was read, its text shown whole up to the
    // notice's bound, and the older one behind it notified too.
    ASSERT_TRUE(
        b.control("/__control/alerts",
                  R"({"severity":"critical","sendingApplication":"OLDER-LAB","summary":"Older critical"})"));
    ASSERT_TRUE(b.control("/__control/alerts",
                          Json{{"severity", "critical"},
                               {"sendingApplication", "HUGE-ADT"},
                               {"summary", std::string("Huge\0", 5) + std::string(10 << 20, 'x')}}
                              .dump()));
    ASSERT_TRUE(
        b.control("/__control/alerts",
                  R"({"severity":"warning","sendingApplication":"NEWER-LAB","summary":"Newer warning"})"));
    b.cycle(10s);
    ASSERT_TRUE(b.notifier.wait_for(5));
    EXPECT_EQ(b.notifier.shown.at(2).body, "Newer warning");
    EXPECT_EQ(b.notifier.shown.at(3).title, "Norv: Critical Alert");
    EXPECT_EQ(b.notifier.shown.at(3).body,
              "Huge\xEF\xBF\xBD" + std::string(NOTICE_TEXT_CAP - 10, 'x') + "\xE2\x80\xA6");
    EXPECT_EQ(b.notifier.shown.at(4).body, "Older critical");
    EXPECT_NE(b.colour(), HealthState::Gray);
}

TEST(HealthMonitorWithTheStandInBridge, ABridgeThatHangsIsReportedAsNotAnsweringUntilItAnswersAgain) {
    StandInBridgeApp b;
    ASSERT_TRUE(b.start());
    b.cycle(10s);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_NE(b.colour(), HealthState::Gray);

    // Frozen: the port still accepts connections, but nothing answers.
    const int pid = b.child_pid();
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    b.cycle(1s);
    const auto status = b.status();
    EXPECT_EQ(status["type"], "Failed");
    EXPECT_EQ(status["message"].get<std::string>().rfind("Bridge is not answering: ", 0), 0u) << status;
    EXPECT_EQ(b.events("bridge-error"), std::vector<std::string>{status["message"].dump()});
    EXPECT_EQ(b.colour(), HealthState::Gray);
    auto gray = load_tray_icon(*b.app, HealthState::Gray);
    ASSERT_TRUE(gray);
    EXPECT_EQ(b.tray.icon.rgba, gray->rgba);

    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    b.cycle(10s);
    EXPECT_EQ(b.status(), OrderedJson::parse(R"({"type":"Healthy"})"));
    EXPECT_EQ(b.events("bridge-ready").size(), 2u);
    EXPECT_NE(b.colour(), HealthState::Gray);
}

} // namespace
} // namespace norv::testing
