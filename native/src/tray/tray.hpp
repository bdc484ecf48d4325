#pragma once

#include "app/app.hpp"
#include "core/result.hpp"
#include "health/health_state.hpp"
#include "platform/tray.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace norv {

inline constexpr const char* TRAY_ID = "norv-tray";
inline constexpr const char* TRAY_CONNECTING_TOOLTIP = "Norv - Connecting...";

// The icon file of a colour, e.g. "tray-green.png".
const char* tray_icon_file_name(HealthState state);

// Reads the colour's icon from the resource folder's "icons/tray", or else from
// "icons/tray" under the working directory, and decodes it.
Result<RgbaImage> load_tray_icon(App& app, HealthState state);

// Every text of the tray that holds what the Bridge sent (the tooltip and the two
// information lines) is shown_text (core/text.hpp) of at most this many bytes, and the status
// word within its line of at most TRAY_WORD_CAP, so the counts after it stay in view.
inline constexpr std::size_t TRAY_TEXT_CAP = 256;
inline constexpr std::size_t TRAY_WORD_CAP = 64;

// 100 minus the error rate with exactly one decimal, whatever the locale; "?" when that
// is not a finite number or too long to write.
std::string pass_rate_text(double error_rate);

// The tooltip: the status form when a status is stored, else the colour's fixed text.
std::string tray_tooltip(const std::optional<NorvStatus>& status, HealthState state);
std::string tray_status_line(const std::optional<NorvStatus>& status);
std::string tray_alerts_line(const std::optional<NorvStatus>& status);

// The eight menu entries; the pause item's label follows the pause flag at this moment.
TrayMenu tray_menu(const std::optional<NorvStatus>& status, bool paused);
Result<TrayMenu> build_tray_menu(App& app, const std::optional<NorvStatus>& status);

// Redraws icon, tooltip and menu for `state`. Safe from any thread: the tray itself is
// changed on the event loop's thread. Does nothing when there is no tray.
void update_tray(App& app, HealthState state);

// Creates the tray icon "norv-tray" in Gray with the tooltip "Norv - Connecting...".
Result<void> create_tray(const AppHandle& app);

// The menu handler. Runs on the event loop's thread.
void on_tray_menu_event(App& app, const std::string& item_id);

// "Quit Norv": stops the child Bridge (never an adopted service Bridge), then ends the event
// loop, which writes the window state, and the process with code 0. Also the answer to a
// request to end from the system (SIGTERM, SIGINT, SIGHUP). Runs on the event loop's thread.
void quit_norv(App& app);

} // namespace norv
