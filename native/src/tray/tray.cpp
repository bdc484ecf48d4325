/*
 * Drives the notification-area icon from the health monitor's state. Each health colour maps to an
 * icon file and a fixed tooltip. Once a status is stored, the tooltip and the two information
 * lines are built from its counts and capped with shown_text. update_tray loads the icon and
 * builds the texts on the calling thread, then posts one closure that applies them on the event
 * loop's thread. Menu clicks arrive in on_tray_menu_event, which shows the main window, toggles
 * pausing or quits.
 */
#include "tray/tray.hpp"

#include "bridge/bridge_supervisor.hpp"
#include "core/png.hpp"
#include "core/text.hpp"
#include "platform/bounded_file.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace norv {

namespace {

namespace fs = std::filesystem;

// On failure the reader's text goes into the error message; otherwise the bytes are copied into a
// byte vector for the PNG decoder.
Result<RgbaImage> read_and_decode(const fs::path& path) {
    auto file = read_bounded_file(path, TRAY_ICON_FILE_CAP);
    if (!file.read()) {
        return make_error("Failed to read tray icon " + path.string() + ": " + file.text);
    }
    return decode_png_rgba(std::vector<std::uint8_t>(file.text.begin(), file.text.end()));
}

// Gray, and any value the switch does not name, falls through to the disconnected text.
const char* fixed_tooltip(HealthState state) {
    switch (state) {
    case HealthState::Green:
        return "Norv - All Systems Healthy";
    case HealthState::Yellow:
        return "Norv - Warnings Present";
    case HealthState::Red:
        return "Norv - Critical Alerts";
    case HealthState::Gray:
        break;
    }
    return "Norv - Disconnected";
}

} // namespace

const char* tray_icon_file_name(HealthState state) {
    switch (state) {
    case HealthState::Green:
        return "tray-green.png";
    case HealthState::Yellow:
        return "tray-yellow.png";
    case HealthState::Red:
        return "tray-red.png";
    case HealthState::Gray:
        break;
    }
    return "tray-gray.png";
}

Result<RgbaImage> load_tray_icon(App& app, HealthState state) {
    const fs::path relative = fs::path("icons") / "tray" / tray_icon_file_name(state);
    if (auto* paths = app.platform().paths) {
        std::string resources = paths->resource_dir();
        std::error_code ec;
        // The resource folder is used only when it is named and already holds the file. An error
        // from exists counts as absent, and then the path relative to the working directory is
        // tried.
        if (!resources.empty() && fs::exists(fs::path(resources) / relative, ec)) {
            return read_and_decode(fs::path(resources) / relative);
        }
    }
    std::error_code ec;
    if (!fs::exists(relative, ec)) {
        return make_error("Tray icon not found: " + relative.string());
    }
    return read_and_decode(relative);
}

std::string pass_rate_text(double error_rate) {
    // error_rate is taken as a percentage: 2.46 gives 97.54, written "97.5". to_chars does not use
    // the locale; NaN or infinity give "?".
    const double pass = 100.0 - error_rate;
    if (!std::isfinite(pass)) {
        return "?";
    }
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof(buffer), pass, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

std::string tray_tooltip(const std::optional<NorvStatus>& status, HealthState state) {
    if (!status) {
        return fixed_tooltip(state);
    }
    return shown_text("Norv: " + std::to_string(status->active_interfaces) + " interfaces healthy, " +
                          std::to_string(status->total_messages_processed) + " messages today",
                      TRAY_TEXT_CAP);
}

std::string tray_status_line(const std::optional<NorvStatus>& status) {
    if (!status) {
        return "Status: Disconnected";
    }
    // The status word is capped at 64 bytes before the whole line is capped at 256, so a long word
    // cannot push the counts out.
    return shown_text("Status: " + shown_text(status->overall_status, TRAY_WORD_CAP) +
                          " | Interfaces: " + std::to_string(status->active_interfaces) +
                          " | Messages: " + std::to_string(status->total_messages_processed) +
                          " | Pass: " + pass_rate_text(status->error_rate) + "%",
                      TRAY_TEXT_CAP);
}

std::string tray_alerts_line(const std::optional<NorvStatus>& status) {
    if (!status) {
        return "No data";
    }
    // Zero, or any count below one, reads as no recent alerts.
    if (status->recent_alerts >= 1) {
        return shown_text("Alerts (24h): " + std::to_string(status->recent_alerts), TRAY_TEXT_CAP);
    }
    return "No recent alerts";
}

TrayMenu tray_menu(const std::optional<NorvStatus>& status, bool paused) {
    // The third field is the enabled flag, so the two information lines are disabled. The entries
    // with an empty id and label become separators. The integration test reads the entries by
    // position.
    TrayMenu menu;
    menu.items = {
        {"status_info", tray_status_line(status), false},
        {"alert_info", tray_alerts_line(status), false},
        {"", "", true},
        {"open_dashboard", "Open Dashboard", true},
        {"settings", "Settings...", true},
        {"", "", true},
        {"pause_resume", paused ? "Resume Monitoring" : "Pause Monitoring", true},
        {"quit", "Quit Norv", true},
    };
    return menu;
}

Result<TrayMenu> build_tray_menu(App& app, const std::optional<NorvStatus>& status) {
    bool paused = app.state<HealthMonitorState>().paused.get();
    return tray_menu(status, paused);
}

void update_tray(App& app, HealthState state) {
    auto* tray = app.platform().tray;
    auto* ui = app.platform().ui;
    if (!tray || !ui) {
        return;
    }
    // The icon is read here, off the event loop. A failed load stays in the Result and is skipped
    // when the closure applies the parts.
    auto icon = load_tray_icon(app, state);
    auto& health = app.state<HealthMonitorState>();
    std::string tooltip =
        health.last_status.with([&](const auto& status) { return tray_tooltip(status, state); });
    auto menu = build_tray_menu(app, health.last_status.get());

    ui->post([tray, icon = std::move(icon), tooltip = std::move(tooltip), menu = std::move(menu)] {
        // The tray may be gone by the time the closure runs; then nothing is applied.
        if (!tray->exists(TRAY_ID)) {
            return;
        }
        // A part that cannot be loaded or set keeps what the tray showed before.
        if (icon) {
            (void)tray->set_icon(TRAY_ID, *icon);
        }
        (void)tray->set_tooltip(TRAY_ID, tooltip);
        if (menu) {
            (void)tray->set_menu(TRAY_ID, *menu);
        }
    });
}

void on_tray_menu_event(App& app, const std::string& item_id) {
    // Both items show and focus the main window when there is one. The settings item also emits
    // navigate, even without a window.
    if (item_id == "open_dashboard" || item_id == "settings") {
        if (Window* window = main_window(app)) {
            (void)window->show();
            (void)window->set_focus();
        }
        if (item_id == "settings") {
            // No page listens to this event yet; the window is shown either way.
            app.emit("navigate", Json("/settings"));
        }
    } else if (item_id == "pause_resume") {
        auto& health = app.state<HealthMonitorState>();
        // The flag is flipped inside with and the new value is returned. Pausing shows Gray;
        // resuming shows the health colour stored at that moment.
        bool paused = health.paused.with([](bool& flag) {
            flag = !flag;
            return flag;
        });
        update_tray(app, paused ? HealthState::Gray : health.health.get());
    } else if (item_id == "quit") {
        quit_norv(app);
    }
}

void quit_norv(App& app) {
    // The Bridge is stopped before the loop ends. Without a UI loop the process exits at once.
    stop_bridge(app);
    if (auto* ui = app.platform().ui) {
        ui->exit(0);
    } else {
        std::exit(0);
    }
}

Result<void> create_tray(const AppHandle& app) {
    auto* tray = app->platform().tray;
    if (!tray) {
        return make_error("no tray on this desktop");
    }
    auto icon = load_tray_icon(*app, HealthState::Gray);
    if (!icon) {
        return make_error(icon.error());
    }
    // With no status, the menu starts at "Status: Disconnected" and "No data".
    auto menu = build_tray_menu(*app, std::nullopt);
    if (!menu) {
        return make_error(menu.error());
    }
    TrayIconSetup setup;
    setup.id = TRAY_ID;
    setup.icon = std::move(icon).value();
    setup.menu = std::move(menu).value();
    setup.tooltip = TRAY_CONNECTING_TOOLTIP;
    // The handler captures the handle by value, not a reference to the caller's.
    setup.on_menu_event = [handler_app = app](const std::string& item_id) {
        on_tray_menu_event(*handler_app, item_id);
    };
    return tray->create(std::move(setup));
}

} // namespace norv
