#include "health/health_monitor.hpp"

#include "commands/diagnostics_log.hpp"
#include "health/bridge_body.hpp"
#include "health/norv_records.hpp"
#include "notifications/desktop_notifications.hpp"
#include "tray/tray.hpp"
#include "unit/health/health_fakes.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace norv {
namespace {

using namespace std::chrono_literals;
using testing::FakeNotifier;
using testing::FakeTray;
using testing::HttpByUrl;
using testing::ManualRunner;

const std::string STATUS_URL = "http://localhost:5100/api/norv/status";
const std::string ALERTS_URL = "http://localhost:5100/api/norv/alerts?sinceHours=1";

Json status_body(const std::string& word, int recent_alerts = 0, long long messages = 100) {
    return Json{{"overallStatus", word},
                {"activeInterfaces", 3},
                {"stoppedInterfaces", 0},
                {"totalMessagesProcessed", messages},
                {"totalErrors", 0},
                {"errorRate", 0.0},
                {"recentAlerts", recent_alerts}};
}

Json alert_body(const std::string& id, const std::string& severity, const std::string& source) {
    return Json{{"id", id},
                {"timestamp", "t"},
                {"filePath", "C:\\in\\x.hl7"},
                {"severity", severity},
                {"summary", "s-" + id},
                {"errorCount", 1},
                {"warningCount", 0},
                {"sendingApplication", source},
                {"details", Json::array()},
                {"acknowledged", false}};
}

class HealthMonitorTest : public ::testing::Test {
protected:
    HealthMonitorTest() {
        app.app->platform().http = &http;
        app.app->platform().tray = &tray;
        app.app->platform().notifier = &notifier;
        // The real tray icons in the resource folder, so redraws carry icons.
        std::filesystem::copy(testing::shipped_icons_dir(),
                              std::filesystem::path(app.fixture.paths.resources) / "icons",
                              std::filesystem::copy_options::recursive);
        tray.created = true;
        tray.id = TRAY_ID;
    }

    void cycle() {
        run_health_cycle(*app.app, 5s);
        app.fixture.loop.run_pending();
    }

    std::vector<std::string> events_named(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& event : app.fixture.events.emitted()) {
            if (event.event == name) {
                out.push_back(event.payload.get<std::string>());
            }
        }
        return out;
    }

    // The fakes outlive the application: its background tasks, ended as it is torn down,
    // may still be calling them when a test body returns.
    HttpByUrl http;
    FakeTray tray;
    FakeNotifier notifier;
    testing::TestApp app;
};

TEST_F(HealthMonitorTest, AnnouncesAndRedrawsOnlyWhenTheColourChanges) {
    // Green, Green, then two cycles without a Bridge, then Green again.
    http.answer_json(STATUS_URL, status_body("healthy"));
    http.answer_json(STATUS_URL, status_body("healthy"));
    for (int i = 0; i < 4; ++i) {
        cycle();
    }
    http.answer_json(STATUS_URL, status_body("healthy"));
    cycle();

    EXPECT_EQ(events_named("health-state-changed"), (std::vector<std::string>{"Green", "Gray", "Green"}));
    EXPECT_EQ(tray.icon_sets, 3);
}

TEST_F(HealthMonitorTest, KeepsTheLastGoodStatusWhenAReadFails) {
    http.answer_json(STATUS_URL, status_body("healthy", 0, 500));
    cycle();
    Json missing_count = status_body("critical", 0, 900);
    missing_count.erase("recentAlerts");
    http.answer_json(STATUS_URL, missing_count);
    cycle();

    EXPECT_EQ(app.call("get_health_state").value, "Gray");
    EXPECT_EQ(app.call("get_norv_status").value["totalMessagesProcessed"], 500);
    // The Gray redraw still shows the last good status, as the tray's tooltip says.
    EXPECT_EQ(tray.tooltip, "Norv: 3 interfaces healthy, 500 messages today");
}

TEST_F(HealthMonitorTest, ReadsBodiesWhateverTheStatusCodeAndInEitherForm) {
    http.answer(STATUS_URL, 500, status_body("degraded").dump());
    cycle();
    EXPECT_EQ(app.call("get_health_state").value, "Yellow");

    http.answer_json(STATUS_URL,
                     Json{{"success", true}, {"data", status_body("critical")}, {"error", nullptr}});
    cycle();
    EXPECT_EQ(app.call("get_health_state").value, "Red");

    http.answer_json(STATUS_URL, Json{{"success", false}, {"data", status_body("healthy")}});
    cycle();
    EXPECT_EQ(app.call("get_health_state").value, "Gray");
}

TEST_F(HealthMonitorTest, AnUnlistedStatusWordIsGrayButTheStatusIsStored) {
    Json body = status_body("Healthy");
    http.answer_json(STATUS_URL, body);
    cycle();
    EXPECT_EQ(app.call("get_health_state").value, "Gray");
    auto stored = app.call("get_norv_status").value;
    EXPECT_EQ(stored["overallStatus"], "Healthy");
    EXPECT_TRUE(stored.contains("lastMessageAt") && stored["lastMessageAt"].is_null());
    EXPECT_TRUE(events_named("health-state-changed").empty());
}

TEST_F(HealthMonitorTest, SendsBothRequestsWithTheLimitToTheCurrentBase) {
    app.app->state<BridgeState>().connection.set({BridgeMode::Service, "http://127.0.0.1:5300/"});
    cycle();
    ASSERT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(http.requests[0].url, "http://127.0.0.1:5300/api/norv/status");
    EXPECT_EQ(http.requests[1].url, "http://127.0.0.1:5300/api/norv/alerts?sinceHours=1");
    for (const auto& request : http.requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.timeout, 5s);
    }
}

TEST_F(HealthMonitorTest, NotifiesNewAlertsAndKeepsTheListWhenAReadFails) {
    http.answer_json(ALERTS_URL, Json::array({alert_body("1", "critical", "LAB")}));
    cycle();
    ASSERT_TRUE(notifier.wait_for(1));
    EXPECT_EQ(notifier.shown[0].title, "Norv: Critical Alert");

    // A broken list changes nothing; the next good read compares against the last good one.
    Json broken = alert_body("2", "warning", "RIS");
    broken.erase("acknowledged");
    http.answer_json(ALERTS_URL, Json{alert_body("1", "critical", "LAB"), broken});
    cycle();
    EXPECT_EQ(app.app->state<HealthMonitorState>().recent_alerts.get().size(), 1u);

    http.answer_json(ALERTS_URL, Json{alert_body("1", "critical", "LAB"), alert_body("2", "warning", "RIS")});
    cycle();
    ASSERT_TRUE(notifier.wait_for(2));
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[1].title, "Norv: Warning");
    EXPECT_EQ(notifier.shown[1].body, "s-2");
}

TEST_F(HealthMonitorTest, AnAlertFloodNeitherHoldsUpThePollNorLeavesTheColourStale) {
    // 2,000 new critical alerts from distinct sources, and a notification service that
    // takes 50 ms over each notification.
    notifier.delay = 50ms;
    Json flood = Json::array();
    for (int i = 0; i < 2000; ++i) {
        flood.push_back(alert_body(std::to_string(i), "critical", "SOURCE-" + std::to_string(i)));
    }
    http.answer_json(STATUS_URL, status_body("critical", 2000));
    http.answer_json(ALERTS_URL, flood);
    const auto started = std::chrono::steady_clock::now();
    cycle();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
    EXPECT_EQ(app.app->state<HealthMonitorState>().health.get(), HealthState::Red);
    EXPECT_EQ(events_named("health-state-changed"), std::vector<std::string>{"Red"});

    ASSERT_TRUE(notifier.wait_for(MAX_NOTIFICATIONS_PER_CYCLE + 1));
    EXPECT_FALSE(notifier.wait_for(MAX_NOTIFICATIONS_PER_CYCLE + 2, 300ms));
    EXPECT_EQ(notifier.shown.back().body, "\u2026 and 1,995 more critical alerts");
}

TEST_F(HealthMonitorTest, AnAlertListPastTheReadLimitIsReadAsFarAsItGoesAndTheCutLoggedOnce) {
    const std::string whole = R"({"success":true,"data":[)" + alert_body("9", "critical", "LAB").dump() +
                              "," + alert_body("8", "warning", "RIS").dump() + "]}";
    // Cut inside the second alert, as the client leaves a list longer than its limit.
    const std::string cut = whole.substr(0, whole.find("\"8\"") + 4);
    const auto log =
        std::filesystem::path(*app.fixture.paths.profile) / ".corvane" / "logs" / "diagnostics.log";
    // The log is written in call order off the monitor's thread: a line of the test's own,
    // once written, says every earlier line is there too.
    int reads = 0;
    const auto log_lines = [&] {
        const std::string sentinel = "-- read " + std::to_string(++reads) + " --";
        log_diagnostics(*app.app, sentinel);
        std::vector<std::string> lines;
        for (int tries = 0; tries < 500; ++tries) {
            lines.clear();
            std::ifstream in(log);
            for (std::string line; std::getline(in, line);) {
                lines.push_back(line);
            }
            if (!lines.empty() && lines.back() == sentinel) {
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        std::erase_if(lines, [](const std::string& line) { return line.starts_with("-- read "); });
        return lines;
    };
    const std::string cut_line = "Norv: the Bridge's alerts of the last hour passed the 4 MiB read limit; "
                                 "the first 1 were read and the rest left out";

    http.answer(ALERTS_URL, 200, cut, true);
    http.answer(ALERTS_URL, 200, cut, true);
    cycle();
    cycle();
    ASSERT_TRUE(notifier.wait_for(1));
    EXPECT_EQ(notifier.shown[0].body, "s-9");
    EXPECT_EQ(app.app->state<HealthMonitorState>().recent_alerts.get().size(), 1u);
    EXPECT_TRUE(http.requests.at(1).keep_prefix_over_cap);
    EXPECT_EQ(log_lines(), std::vector<std::string>{cut_line});

    // A list that fits again ends the spell; the next cut is logged anew.
    http.answer(ALERTS_URL, 200, whole);
    http.answer(ALERTS_URL, 200, cut, true);
    cycle();
    EXPECT_EQ(app.app->state<HealthMonitorState>().recent_alerts.get().size(), 2u);
    cycle();
    EXPECT_EQ(log_lines(), (std::vector<std::string>{cut_line, cut_line}));
}

TEST_F(HealthMonitorTest, NoOneRecordSilencesTheOthersOrGraysTheTray) {
    // The newest alert too long to read whole, then one with a number past a double's range,
    // then one nested past the depth limit, each next to a plain one; and a status that holds
    // such a number too.
    Json huge = alert_body("huge", "critical", "LAB");
    huge["summary"] = std::string(std::size_t(10) << 20, 'x');
    std::string out_of_range = alert_body("range", "critical", "ADT").dump();
    out_of_range.insert(1, R"("score":1e400,)");
    std::string deep = alert_body("deep", "warning", "RIS").dump();
    deep.insert(1, R"("extra":)" + std::string(600, '[') + std::string(600, ']') + ",");
    const std::string fits =
        "[" + out_of_range + "," + deep + "," + alert_body("plain", "critical", "PHARM").dump() + "]";
    const std::string body = "[" + huge.dump() + "," + fits.substr(1);
    std::string status = status_body("healthy").dump();
    status.insert(1, R"("score":-1e400,)");
    http.answer(STATUS_URL, 200, status);
    http.answer(ALERTS_URL, 200, body.substr(0, DEFAULT_HTTP_BODY_CAP), true);
    http.answer(STATUS_URL, 200, status);
    http.answer(ALERTS_URL, 200, fits);
    cycle();
    cycle();

    EXPECT_EQ(app.call("get_health_state").value, "Green");
    EXPECT_EQ(events_named("health-state-changed"), std::vector<std::string>{"Green"});
    ASSERT_TRUE(notifier.wait_for(4));
    ASSERT_EQ(notifier.shown.size(), 4u);
    EXPECT_EQ(notifier.shown[0].title, "Norv: Critical Alert");
    EXPECT_EQ(notifier.shown[0].body, std::string(NOTICE_TEXT_CAP - 3, 'x') + "\u2026");
    EXPECT_EQ(notifier.shown[1].body, "s-range");
    EXPECT_EQ(notifier.shown[2].body, "s-deep");
    EXPECT_EQ(notifier.shown[3].body, "s-plain");
}

TEST_F(HealthMonitorTest, AnAlertOfAnySizeAnywhereInTheListLeavesTheOthersRead) {
    // Texts of 10 MiB in the second newest alert, a name of 5 MiB of escapes and ideographs in
    // the third: each is kept only as far as its bound, and the oldest is read too.
    Json long_summary = alert_body("long-summary", "critical", "LAB");
    long_summary["summary"] = std::string(std::size_t(10) << 20, 'x');
    Json long_name = alert_body("long-name", "warning", "ADT");
    std::string name;
    for (int i = 0; i < (1 << 20); ++i) {
        name += i % 2 ? "\"\u4e00" : "\u6f22\\";
    }
    long_name["sendingApplication"] = name;
    const Json body = Json::array({alert_body("newest", "critical", "RIS"), long_summary, long_name,
                                   alert_body("oldest", "critical", "PHARM")});
    http.answer(STATUS_URL, 200, status_body("healthy").dump());
    http.answer(ALERTS_URL, 200, body.dump());
    cycle();

    ASSERT_TRUE(notifier.wait_for(4));
    ASSERT_EQ(notifier.shown.size(), 4u);
    EXPECT_EQ(notifier.shown[0].body, "s-newest");
    EXPECT_EQ(notifier.shown[1].body, std::string(NOTICE_TEXT_CAP - 3, 'x') + "\u2026");
    EXPECT_EQ(notifier.shown[2].body, "s-long-name");
    EXPECT_EQ(notifier.shown[3].body, "s-oldest");
    const auto alerts = app.app->state<HealthMonitorState>().recent_alerts.get();
    ASSERT_EQ(alerts.size(), 4u);
    EXPECT_LE(alerts[1].summary.size(), ALERT_TEXT_KEPT_BYTES + 3);
    ASSERT_TRUE(alerts[2].sending_application);
    EXPECT_LE(alerts[2].sending_application->size(), ALERT_TEXT_KEPT_BYTES + 3);
    EXPECT_TRUE(alerts[2].sending_application->starts_with("\u6f22\\\"\u4e00"));
}

TEST_F(HealthMonitorTest, ABridgeThatStopsAnsweringIsFailedUntilItAnswersAgain) {
    auto& bridge = app.app->state<BridgeState>();
    bridge.status.set(BridgeHealthy{});
    http.answer_json(STATUS_URL, status_body("healthy"));
    cycle();
    EXPECT_EQ(app.call("get_bridge_status").value, Json::parse(R"({"type":"Healthy"})"));

    // No answer at all: the time-out of a Bridge that hangs, or a refused connection.
    cycle();
    cycle();
    EXPECT_EQ(app.call("get_bridge_status").value,
              Json::parse(R"({"type":"Failed","message":"Bridge is not answering: Connection refused"})"));
    EXPECT_EQ(app.call("get_health_state").value, "Gray");
    EXPECT_EQ(events_named("bridge-error"),
              std::vector<std::string>{"Bridge is not answering: Connection refused"});

    // Any answer, even one the monitor cannot use, says the Bridge is there again.
    http.answer(STATUS_URL, 503, "busy");
    cycle();
    EXPECT_EQ(app.call("get_bridge_status").value, Json::parse(R"({"type":"Healthy"})"));
    int ready = 0;
    for (const auto& event : app.fixture.events.emitted()) {
        ready += event.event == "bridge-ready";
    }
    EXPECT_EQ(ready, 1);

    // A failure of another kind is left as it is.
    bridge.status.set(BridgeFailed{"Bridge exited with status: 1"});
    http.answer_json(STATUS_URL, status_body("healthy"));
    cycle();
    EXPECT_EQ(app.call("get_bridge_status").value,
              Json::parse(R"({"type":"Failed","message":"Bridge exited with status: 1"})"));
}

TEST_F(HealthMonitorTest, APausedCycleSendsNothingAndKeepsTheColour) {
    http.answer_json(STATUS_URL, status_body("critical"));
    cycle();
    EXPECT_EQ(app.call("toggle_pause").value, true);
    cycle();
    cycle();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(app.call("get_health_state").value, "Red");
    EXPECT_EQ(app.call("toggle_pause").value, false);
    cycle();
    EXPECT_EQ(http.requests.size(), 4u);
}

TEST_F(HealthMonitorTest, WaitsOneIntervalBeforeEachCycleCountedFromTheEndOfTheLast) {
    auto runner = std::make_shared<ManualRunner>();
    HealthMonitorTimings timings{10s, 5s};
    start_health_monitor(app.app, runner, timings);

    // Nothing happens before the first interval has passed.
    EXPECT_TRUE(http.requests.empty());
    EXPECT_EQ(app.call("get_health_state").value, "Gray");
    EXPECT_TRUE(app.call("get_norv_status").value.is_null());
    ASSERT_EQ(runner->delays, (std::vector<std::chrono::milliseconds>{10s}));

    // Firing runs one cycle, and only then asks for the next wait.
    std::vector<std::size_t> waits_during_requests;
    http.on_send = [&] { waits_during_requests.push_back(runner->pending.size()); };
    runner->fire();
    EXPECT_EQ(waits_during_requests, (std::vector<std::size_t>{0, 0}));
    EXPECT_EQ(runner->delays.size(), 2u);
    EXPECT_EQ(runner->delays.back(), 10s);

    // A skipped cycle also waits a full interval before the next.
    app.call("toggle_pause");
    runner->fire();
    EXPECT_EQ(http.requests.size(), 2u);
    EXPECT_EQ(runner->pending.size(), 1u);
    EXPECT_EQ(runner->delays.size(), 3u);
    // The pending cycle holds the runner and the application; dropping it ends the loop.
    runner->pending.clear();
}

} // namespace
} // namespace norv
