/*
 * Checks the tray's text builders, its menu layout and, through a fake tray and a test
 * application, how creating, redrawing and clicking the tray change the icon, tooltip, labels,
 * window calls, emitted events and the bridge child. The text tests call the pure functions
 * directly. The fixture tests call create_tray first, then drive update_tray or the fake tray's
 * handler and run the loop's pending tasks before checking. Icons are compared by decoded RGBA
 * pixels against the shipped PNGs, so a test passes only when the same image file was chosen.
 */
#include "tray/tray.hpp"

#include "core/png.hpp"
#include "unit/health/health_fakes.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

namespace norv {
namespace {

namespace fs = std::filesystem;

// The defaults give a pass rate of 100 - 2.46 = 97.54, written as 97.5, and three recent alerts;
// the arguments let a test change the rate or the alert count on its own.
NorvStatus sample_status(double error_rate = 2.46, int recent_alerts = 3) {
    NorvStatus status;
    status.overall_status = "healthy";
    status.active_interfaces = 12;
    status.total_messages_processed = 1234567;
    status.error_rate = error_rate;
    status.recent_alerts = recent_alerts;
    return status;
}

// The pass rate is 100 minus the error rate, rounded to one decimal: 12.34 gives 87.66, shown as
// 87.7, and 0.04 gives 99.96, which rounds up to 100.0 and still keeps its decimal.
TEST(TrayTexts, PassRateHasExactlyOneDecimal) {
    const std::vector<std::pair<double, const char*>> cases = {
        {2.46, "97.5"}, {0.0, "100.0"}, {100.0, "0.0"}, {12.34, "87.7"}, {0.04, "100.0"}, {33.333, "66.7"},
    };
    for (const auto& [rate, text] : cases) {
        EXPECT_EQ(pass_rate_text(rate), text) << rate;
    }
}

TEST(TrayTexts, TooltipAndLinesFollowTheStoredStatus) {
    EXPECT_EQ(tray_status_line(sample_status()),
              "Status: healthy | Interfaces: 12 | Messages: 1234567 | Pass: 97.5%");
    // With no status the line reads Disconnected, in place of the four fields joined by " | ".
    EXPECT_EQ(tray_status_line(std::nullopt), "Status: Disconnected");
    EXPECT_EQ(tray_alerts_line(sample_status(0, 3)), "Alerts (24h): 3");
    EXPECT_EQ(tray_alerts_line(sample_status(0, 0)), "No recent alerts");
    // A negative alert count is treated like zero rather than printed.
    EXPECT_EQ(tray_alerts_line(sample_status(0, -2)), "No recent alerts");
    EXPECT_EQ(tray_alerts_line(std::nullopt), "No data");

    // Once a status is stored, the tooltip comes from its counts, and the health state passed in
    // makes no difference for each state tried here.
    for (auto state : {HealthState::Green, HealthState::Red, HealthState::Gray}) {
        EXPECT_EQ(tray_tooltip(sample_status(), state),
                  "Norv: 12 interfaces healthy, 1234567 messages today");
    }
    // Only without a status does the tooltip name the health state, with one text for each of the
    // four states.
    EXPECT_EQ(tray_tooltip(std::nullopt, HealthState::Green), "Norv - All Systems Healthy");
    EXPECT_EQ(tray_tooltip(std::nullopt, HealthState::Yellow), "Norv - Warnings Present");
    EXPECT_EQ(tray_tooltip(std::nullopt, HealthState::Red), "Norv - Critical Alerts");
    EXPECT_EQ(tray_tooltip(std::nullopt, HealthState::Gray), "Norv - Disconnected");
}

TEST(TrayTexts, TheBridgesWordsAreShownBoundedAndWhole) {
    // The three strings below are used byte for byte as written: r stands where a NUL was, and
    // mark ends a shortened word.
    const std::string r = "\xEF\xBF\xBD";
    const std::string mark = "\xE2\x80\xA6";
    const std::string counts = " | Interfaces: 12 | Messages: 1234567 | Pass: 97.5%";
    struct Case {
        const char* name;
        std::string word;
        std::string line;
    };
    // A 1 MiB word is cut to TRAY_WORD_CAP - 3 characters plus the three bytes of mark, so the
    // word part takes TRAY_WORD_CAP bytes. A NUL becomes r and a line break becomes a space, and
    // the rest of the word is kept.
    const std::vector<Case> cases = {
        {"a status word of 1 MiB", std::string(std::size_t(1) << 20, 'd'),
         "Status: " + std::string(TRAY_WORD_CAP - 3, 'd') + mark + counts},
        {"a NUL in the word", std::string("degraded\0hidden", 15),
         "Status: degraded" + r + "hidden" + counts},
        {"a line break in the word", "critical\nline", "Status: critical line" + counts},
    };
    for (const auto& c : cases) {
        NorvStatus status = sample_status();
        status.overall_status = c.word;
        const std::string line = tray_status_line(status);
        EXPECT_EQ(line, c.line) << c.name;
        // Every line, the shortened one included, must fit TRAY_TEXT_CAP, and the menu's first
        // item must carry exactly the same text.
        EXPECT_LE(line.size(), TRAY_TEXT_CAP) << c.name;
        EXPECT_EQ(tray_menu(status, false).items.at(0).text, line) << c.name;
    }
    // A finite error rate past what a line can write, and one past a double's range.
    EXPECT_EQ(pass_rate_text(-1e300), "?");
    // Both infinities also give ?, so a line never shows a spelled-out infinity.
    EXPECT_EQ(pass_rate_text(std::numeric_limits<double>::infinity()), "?");
    EXPECT_EQ(pass_rate_text(-std::numeric_limits<double>::infinity()), "?");
}

TEST(TrayTexts, MenuHasItsEightItemsInOrder) {
    // Built with no status and paused set, so the first two items show the no-data texts and item
    // 6 offers to resume.
    TrayMenu menu = tray_menu(std::nullopt, true);
    std::vector<std::tuple<std::string, std::string, bool>> items;
    for (const auto& item : menu.items) {
        items.emplace_back(item.id, item.text, item.enabled);
    }
    using Item = std::tuple<std::string, std::string, bool>;
    // The entries with an empty id and empty text are the two separators; only the two info lines
    // are disabled.
    EXPECT_EQ(items, (std::vector<Item>{
                         {"status_info", "Status: Disconnected", false},
                         {"alert_info", "No data", false},
                         {"", "", true},
                         {"open_dashboard", "Open Dashboard", true},
                         {"settings", "Settings...", true},
                         {"", "", true},
                         {"pause_resume", "Resume Monitoring", true},
                         {"quit", "Quit Norv", true},
                     }));
    // When not paused, the same slot offers to pause.
    EXPECT_EQ(tray_menu(std::nullopt, false).items[6].text, "Pause Monitoring");
}

// Remembers whether the event loop had been asked to exit when the child was killed.
class RecordingChild : public ChildProcess {
public:
    // Both members are references, so the loop and the log must outlive this child; the quit test
    // declares both before handing the child over.
    explicit RecordingChild(headless::Loop& loop, std::vector<std::string>& log) : m_loop(loop), m_log(log) {}
    int pid() const override { return 4242; }
    Result<void> kill() override {
        // exit_code() stays empty until the loop has been asked to exit, so the log entry records
        // whether the kill came before or after that request.
        m_log.push_back(m_loop.exit_code() ? "kill after exit" : "kill");
        return ok();
    }
    Result<ExitStatus> wait() override {
        m_log.push_back("wait");
        return ExitStatus{std::nullopt, 9};
    }
    std::optional<ExitStatus> try_wait() override { return std::nullopt; }

private:
    headless::Loop& m_loop;
    std::vector<std::string>& m_log;
};

class TrayTest : public ::testing::Test {
protected:
    // Points the platform at the fake tray and copies the shipped icons into the app's resource
    // folder, so the first lookup finds them. It also adds a hidden main window for the open and
    // settings clicks to act on.
    TrayTest() {
        app.app->platform().tray = &tray;
        fs::copy(testing::shipped_icons_dir(), fs::path(app.fixture.paths.resources) / "icons",
                 fs::copy_options::recursive);
        app.fixture.windows.windows.push_back(std::make_unique<headless::FakeWindow>("main"));
        window().visible = false;
    }

    headless::FakeWindow& window() { return *app.fixture.windows.windows[0]; }

    // Decodes a shipped icon straight from the source folder, apart from the copy the app loads,
    // to serve as the expected pixels.
    RgbaImage shipped(HealthState state) {
        std::ifstream file(testing::shipped_icons_dir() / "tray" / tray_icon_file_name(state),
                           std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
        return decode_png_rgba(bytes).value();
    }

    // Calls the tray's click handler, then runs the loop's pending tasks, so the handler's queued
    // work has happened before any check.
    void click(const std::string& id) {
        tray.handler(id);
        app.fixture.loop.run_pending();
    }

    // Declared first, so it outlives the application's background tasks.
    testing::FakeTray tray;
    testing::TestApp app;
};

TEST_F(TrayTest, CreatesTheGrayConnectingTray) {
    ASSERT_TRUE(create_tray(app.app));
    EXPECT_EQ(tray.id, "norv-tray");
    // Creation shows a Connecting tooltip, which differs from the Gray text that tray_tooltip
    // gives once a redraw happens.
    EXPECT_EQ(tray.tooltip, "Norv - Connecting...");
    EXPECT_EQ(tray.icon.rgba, shipped(HealthState::Gray).rgba);
    EXPECT_EQ(tray.labels()[0], "Status: Disconnected");
    EXPECT_EQ(tray.labels()[1], "No data");
    EXPECT_EQ(tray.labels()[6], "Pause Monitoring");
}

TEST_F(TrayTest, WithoutIconFilesThereIsNoTray) {
    fs::remove_all(fs::path(app.fixture.paths.resources) / "icons");
    // A working folder without icons, whichever folder the tests run from.
    fs::path old_cwd = fs::current_path();
    fs::current_path(app.fixture.paths.root);
    auto created = create_tray(app.app);
    // The old folder is restored before the assertions, since a failing ASSERT returns from the
    // test and would leave the process inside the fixture's folder.
    fs::current_path(old_cwd);
    ASSERT_FALSE(created);
    // The error gives the gray icon's relative path, the icon that creation loads.
    EXPECT_EQ(created.error(), "Tray icon not found: icons/tray/tray-gray.png");
    EXPECT_FALSE(tray.created);
    // Redrawing after a failed creation must set no icon.
    update_tray(*app.app, HealthState::Green);
    app.fixture.loop.run_pending();
    EXPECT_EQ(tray.icon_sets, 0);
}

TEST_F(TrayTest, LoadsFromTheResourceFolderElseTheWorkingDirectory) {
    fs::path resources_tray = fs::path(app.fixture.paths.resources) / "icons" / "tray";
    // A broken file in the resource folder is the answer; no other place is tried.
    { std::ofstream(resources_tray / "tray-red.png") << "not a png"; }
    auto broken = load_tray_icon(*app.app, HealthState::Red);
    ASSERT_FALSE(broken);
    // The decode error starts with a fixed prefix, and the decoder's own detail follows it.
    EXPECT_TRUE(broken.error().starts_with("Failed to decode PNG: ")) << broken.error();

    // Removing the resource copy and placing the icons in the working folder exercises the
    // fallback.
    fs::remove_all(fs::path(app.fixture.paths.resources) / "icons");
    fs::path old_cwd = fs::current_path();
    fs::current_path(app.fixture.paths.root);
    fs::copy(testing::shipped_icons_dir(), app.fixture.paths.root / "icons", fs::copy_options::recursive);
    auto from_cwd = load_tray_icon(*app.app, HealthState::Yellow);
    // Restored before asserting, for the same reason as in the previous test.
    fs::current_path(old_cwd);
    ASSERT_TRUE(from_cwd) << from_cwd.error();
    EXPECT_EQ(from_cwd->rgba, shipped(HealthState::Yellow).rgba);
}

TEST_F(TrayTest, RedrawShowsTheColourAndTheStoredStatus) {
    ASSERT_TRUE(create_tray(app.app));
    update_tray(*app.app, HealthState::Green);
    app.fixture.loop.run_pending();
    EXPECT_EQ(tray.icon.rgba, shipped(HealthState::Green).rgba);
    EXPECT_EQ(tray.tooltip, "Norv - All Systems Healthy");

    // Storing a status switches the tooltip and labels to its fields, even though the colour goes
    // to Red.
    app.app->state<HealthMonitorState>().last_status.set(sample_status());
    update_tray(*app.app, HealthState::Red);
    app.fixture.loop.run_pending();
    EXPECT_EQ(tray.icon.rgba, shipped(HealthState::Red).rgba);
    EXPECT_EQ(tray.tooltip, "Norv: 12 interfaces healthy, 1234567 messages today");
    EXPECT_EQ(tray.labels()[0], "Status: healthy | Interfaces: 12 | Messages: 1234567 | Pass: 97.5%");
    EXPECT_EQ(tray.labels()[1], "Alerts (24h): 3");
}

TEST_F(TrayTest, PauseTurnsGrayAndResumeRestoresTheStoredColour) {
    ASSERT_TRUE(create_tray(app.app));
    // The stored health is Green before pausing, so the resume can be seen to bring it back.
    app.app->state<HealthMonitorState>().health.set(HealthState::Green);

    click("pause_resume");
    // Pausing shows the gray icon and the Disconnected tooltip but, as checked after the resume,
    // leaves the stored health at Green.
    EXPECT_TRUE(app.app->state<HealthMonitorState>().paused.get());
    EXPECT_EQ(tray.icon.rgba, shipped(HealthState::Gray).rgba);
    EXPECT_EQ(tray.tooltip, "Norv - Disconnected");
    EXPECT_EQ(tray.labels()[6], "Resume Monitoring");

    click("pause_resume");
    EXPECT_FALSE(app.app->state<HealthMonitorState>().paused.get());
    EXPECT_EQ(tray.icon.rgba, shipped(HealthState::Green).rgba);
    EXPECT_EQ(tray.labels()[6], "Pause Monitoring");
    EXPECT_EQ(app.app->state<HealthMonitorState>().health.get(), HealthState::Green);
}

TEST_F(TrayTest, OpenAndSettingsShowTheWindowAndSettingsNavigates) {
    ASSERT_TRUE(create_tray(app.app));
    click("open_dashboard");
    // Open only shows and focuses the window and emits no event.
    EXPECT_EQ(window().calls, (std::vector<std::string>{"show", "set_focus"}));
    EXPECT_TRUE(app.fixture.events.emitted().empty());

    window().calls.clear();
    click("settings");
    EXPECT_EQ(window().calls, (std::vector<std::string>{"show", "set_focus"}));
    auto events = app.fixture.events.emitted();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "navigate");
    // Settings does the same and then emits one navigate event that carries the settings route.
    EXPECT_EQ(events[0].payload, "/settings");

    // An unknown id is ignored: no new event is emitted and no exit is requested.
    click("something_else");
    EXPECT_EQ(app.fixture.events.emitted().size(), 1u);
    EXPECT_FALSE(app.fixture.loop.exit_code());
}

TEST_F(TrayTest, QuitStopsTheChildBridgeBeforeExitingWithZero) {
    ASSERT_TRUE(create_tray(app.app));
    std::vector<std::string> log;
    // The recording child replaces the bridge's child, so the kill made on the quit path is
    // logged.
    app.app->state<BridgeState>().child = std::make_unique<RecordingChild>(app.fixture.loop, log);
    click("quit");
    // The first log entry must be a plain kill, so the kill ran before the loop's exit code was
    // set.
    EXPECT_EQ(log.front(), "kill");
    EXPECT_EQ(app.fixture.loop.exit_code(), 0);
    // Quit also removes the child from the bridge state.
    EXPECT_EQ(app.app->state<BridgeState>().child, nullptr);
}

} // namespace
} // namespace norv
