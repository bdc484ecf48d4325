/*
 * Tests the desktop-notification logic: how an alert's source key comes from its sending
 * application or Windows file name, which severities get a title, which alerts are new against the
 * previous read, and the five-minute cooldown per source. The fixture points the platform at a
 * fake notifier. notify_new_alerts is then driven across clock advances to check the cooldowns,
 * the cap per pass with its summary, how the text is bounded, and how expired sources are pruned.
 */
#include "notifications/desktop_notifications.hpp"

#include "unit/health/health_fakes.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

namespace norv {
namespace {

using namespace std::chrono_literals;

// Defaults the file path so that, with no sending application, the source key falls back to
// batch.hl7.
NorvAlert alert(const std::string& id, const std::string& severity, std::optional<std::string> source,
                const std::string& file_path = "C:\\feeds\\in\\batch.hl7") {
    NorvAlert a;
    a.id = id;
    a.severity = severity;
    a.summary = "summary " + id;
    a.sending_application = std::move(source);
    a.file_path = file_path;
    return a;
}

TEST(WindowsFileName, TakesTheLastComponentOfAWindowsPath) {
    // Both separators count and trailing ones are trimmed. A "." last part yields its parent.
    // "..", a drive root, a bare drive, a UNC share root and empty text name no file.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"C:\\Interfaces\\Lab\\inbound\\ORU_R01.hl7", "ORU_R01.hl7"},
        {"C:/Interfaces/Lab/out.txt", "out.txt"},
        {"D:\\mixed/seps\\name.dat", "name.dat"},
        {"C:\\feeds\\lab\\", "lab"},
        {"C:\\feeds\\lab\\\\//", "lab"},
        {"relative\\file.hl7", "file.hl7"},
        {"file.hl7", "file.hl7"},
        {"C:\\feeds\\.", "feeds"},
        {"\\\\server\\share\\drop\\msg.hl7", "msg.hl7"},
        {"\\\\server\\share", std::nullopt},
        {"C:\\feeds\\..", std::nullopt},
        {"..", std::nullopt},
        {"C:\\", std::nullopt},
        {"C:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(windows_file_name(path), expected) << path;
    }
}

TEST(AlertSourceKey, PrefersTheSendingApplicationThenTheFileName) {
    // The sending application wins only when it is non-empty. An empty one falls through to the
    // file name, and a path with no file name gives unknown.
    EXPECT_EQ(alert_source_key(alert("1", "warning", "LAB")), "LAB");
    EXPECT_EQ(alert_source_key(alert("1", "warning", "")), "batch.hl7");
    EXPECT_EQ(alert_source_key(alert("1", "warning", std::nullopt)), "batch.hl7");
    EXPECT_EQ(alert_source_key(alert("1", "warning", std::nullopt, "")), "unknown");
    EXPECT_EQ(alert_source_key(alert("1", "warning", "", "C:\\a\\..")), "unknown");
}

TEST(NotificationTitle, OnlyWarningsAndCriticalAlertsHaveOne) {
    // Matching ignores case but not surrounding spaces, and only these two severities get a title.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"critical", "Norv: Critical Alert"},
        {"CRITICAL", "Norv: Critical Alert"},
        {"Warning", "Norv: Warning"},
        {"WARNING", "Norv: Warning"},
        {"warning ", std::nullopt},
        {" critical", std::nullopt},
        {"error", std::nullopt},
        {"info", std::nullopt},
        {"", std::nullopt},
        // Capital I with dot above lowers to "i" plus a combining dot, so this is no match.
        {"CR\xC4\xB0TICAL", std::nullopt},
    };
    for (const auto& [severity, title] : cases) {
        EXPECT_EQ(notification_title(alert("1", severity, "X")), title) << severity;
    }
}

TEST(NewAlerts, ComparesIdsWithThePreviousRead) {
    std::vector<NorvAlert> previous = {alert("1", "warning", "A"), alert("2", "warning", "A")};
    // Alert 4 is returned despite its unknown severity: newness depends only on ids, kept in the
    // order of current.
    std::vector<NorvAlert> current = {alert("3", "warning", "A"), alert("2", "warning", "A"),
                                      alert("4", "x", "A")};
    std::vector<std::string> ids;
    for (const auto* fresh : new_alerts(previous, current)) {
        ids.push_back(fresh->id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"3", "4"}));
    EXPECT_EQ(new_alerts({}, current).size(), 3u);
}

TEST(NotificationCooldown, HoldsASourceForFiveMinutes) {
    std::map<std::string, std::chrono::steady_clock::time_point> last;
    const auto start = std::chrono::steady_clock::time_point(1000h);
    // A source with no record is claimed and stamped with the given time.
    EXPECT_TRUE(claim_notification(last, "A", start));
    // A refused claim leaves the stamp at start, so repeated alerts do not extend the window.
    EXPECT_FALSE(claim_notification(last, "A", start + 299s));
    EXPECT_EQ(last["A"], start);
    EXPECT_TRUE(claim_notification(last, "B", start + 1s));
    // At exactly 300 s the claim succeeds and restamps A.
    EXPECT_TRUE(claim_notification(last, "A", start + 300s));
    EXPECT_EQ(last["A"], start + 300s);
}

class NotifyPassTest : public ::testing::Test {
protected:
    // Routes the app's notifications to the fake, which records each attempt, failed ones too.
    NotifyPassTest() { app.app->platform().notifier = &notifier; }
    // Declared first, so it outlives the application's background tasks.
    testing::FakeNotifier notifier;
    testing::TestApp app;
};

TEST_F(NotifyPassTest, OneNotificationPerSourceWithinTheCooldown) {
    std::vector<NorvAlert> first = {alert("1", "critical", "LAB"), alert("2", "critical", "LAB"),
                                    alert("3", "critical", "LAB")};
    // Alerts 2 and 3 share LAB with alert 1, so the cooldown silences them and only alert 1 shows.
    notify_new_alerts(*app.app, {}, first);
    ASSERT_EQ(notifier.shown.size(), 1u);
    EXPECT_EQ(notifier.shown[0].title, "Norv: Critical Alert");
    EXPECT_EQ(notifier.shown[0].body, "summary 1");

    // A warning from the same source 299 s later stays quiet; at 300 s it notifies.
    app.fixture.clock.advance(299s);
    std::vector<NorvAlert> second = first;
    second.push_back(alert("4", "warning", "LAB"));
    notify_new_alerts(*app.app, first, second);
    EXPECT_EQ(notifier.shown.size(), 1u);

    app.fixture.clock.advance(1s);
    std::vector<NorvAlert> third = second;
    third.push_back(alert("5", "warning", "LAB"));
    notify_new_alerts(*app.app, second, third);
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[1].title, "Norv: Warning");
}

TEST_F(NotifyPassTest, AFailedNotificationStillStartsTheCooldown) {
    // The failed attempt is still recorded, and an acknowledged alert is notified too.
    notifier.fail = true;
    auto acknowledged = alert("1", "critical", "A");
    acknowledged.acknowledged = true;
    notify_new_alerts(*app.app, {}, {acknowledged});
    EXPECT_EQ(notifier.shown.size(), 1u);
    notifier.fail = false;
    // Alert 2 from A stays silent because the failed attempt already claimed the cooldown.
    notify_new_alerts(*app.app, {acknowledged}, {acknowledged, alert("2", "critical", "A")});
    EXPECT_EQ(notifier.shown.size(), 1u);
}

TEST_F(NotifyPassTest, AlertsWithoutSourceShareTheUnknownCooldown) {
    // Alerts 1 and 2 both key to unknown, so 2 is silenced. Alert 3 keys to y.hl7.
    std::vector<NorvAlert> alerts = {alert("1", "warning", std::nullopt, ""), alert("2", "critical", "", ""),
                                     alert("3", "critical", std::nullopt, "C:\\x\\y.hl7")};
    notify_new_alerts(*app.app, {}, alerts);
    ASSERT_EQ(notifier.shown.size(), 2u);
    EXPECT_EQ(notifier.shown[0].body, "summary 1");
    EXPECT_EQ(notifier.shown[1].body, "summary 3");
}

TEST_F(NotifyPassTest, AFloodShowsTheFirstFewAndOneSummaryOfTheRest) {
    std::vector<NorvAlert> flood;
    // Every source is distinct, so the cooldown never applies and only the cap per pass limits
    // output.
    for (int i = 0; i < 2000; ++i) {
        flood.push_back(alert(std::to_string(i), "critical", "SOURCE-" + std::to_string(i)));
    }
    notify_new_alerts(*app.app, {}, flood);
    ASSERT_EQ(notifier.shown.size(), MAX_NOTIFICATIONS_PER_CYCLE + 1);
    for (std::size_t i = 0; i < MAX_NOTIFICATIONS_PER_CYCLE; ++i) {
        EXPECT_EQ(notifier.shown[i].body, "summary " + std::to_string(i));
    }
    EXPECT_EQ(notifier.shown.back().title, "Norv: Critical Alert");
    // 2000 alerts less the 1,995 summarised means five are shown individually here.
    EXPECT_EQ(notifier.shown.back().body, "\u2026 and 1,995 more critical alerts");
    // Every source of the flood is cooling down, the summarised ones too.
    EXPECT_EQ(app.app->state<NotificationState>().last_notified.get().size(), 2000u);
}

TEST_F(NotifyPassTest, ASummaryIsShownWholeAndBounded) {
    auto with_nul = alert("1", "critical", "LAB");
    // The length is given so the embedded NUL stays in the string.
    with_nul.summary = std::string("ADT feed\0 rejected 3 messages", 29);
    auto huge = alert("2", "warning", "RIS");
    huge.summary = std::string(std::size_t(10) << 20, 'x');
    notify_new_alerts(*app.app, {}, {with_nul, huge});
    ASSERT_EQ(notifier.shown.size(), 2u);
    // The NUL becomes the Unicode replacement character instead of cutting the text short.
    EXPECT_EQ(notifier.shown[0].body, "ADT feed\xEF\xBF\xBD rejected 3 messages");
    // A 10 MiB summary is cut to NOTICE_TEXT_CAP bytes: cap minus 3 bytes of x, then the 3-byte
    // UTF-8 ellipsis.
    EXPECT_EQ(notifier.shown[1].body, std::string(NOTICE_TEXT_CAP - 3, 'x') + "\xE2\x80\xA6");
}

TEST(NotificationSummary, NamesWhatWasLeftOut) {
    // The first argument counts critical alerts and the second warnings. Counts get thousands
    // separators, 1 takes the singular, and a mix is called just alerts.
    EXPECT_EQ(summary_text(1995, 0), "\u2026 and 1,995 more critical alerts");
    EXPECT_EQ(summary_text(1, 0), "\u2026 and 1 more critical alert");
    EXPECT_EQ(summary_text(0, 3), "\u2026 and 3 more warnings");
    EXPECT_EQ(summary_text(2, 1000000), "\u2026 and 1,000,002 more alerts");
}

TEST_F(NotifyPassTest, SourcesPastTheirCooldownAreForgotten) {
    notify_new_alerts(*app.app, {}, {alert("1", "critical", "A"), alert("2", "critical", "B")});
    // A and B were stamped at 0 s. C is stamped at 200 s, and all three are kept.
    app.fixture.clock.advance(200s);
    notify_new_alerts(*app.app, {alert("1", "critical", "A")},
                      {alert("1", "critical", "A"), alert("3", "warning", "C")});
    EXPECT_EQ(app.app->state<NotificationState>().last_notified.get().size(), 3u);
    app.fixture.clock.advance(100s);
    // A and B cooled down now; only C, heard from 100 s ago, is still kept.
    notify_new_alerts(*app.app, {alert("1", "critical", "A")}, {alert("1", "critical", "A")});
    auto kept = app.app->state<NotificationState>().last_notified.get();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.begin()->first, "C");
}

} // namespace
} // namespace norv
