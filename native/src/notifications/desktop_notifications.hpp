#pragma once

#include "health/health_state.hpp"
#include "main/app.hpp"

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// One source raises at most one desktop notification in this span.
inline constexpr std::chrono::seconds NOTIFICATION_COOLDOWN{300};

inline constexpr const char* CRITICAL_TITLE = "Norv: Critical Alert";
inline constexpr const char* WARNING_TITLE = "Norv: Warning";

// The last component of a Windows path, "\" and "/" both separating, trailing
// separators ignored; none when the path names no file (empty, a root, or "..").
std::optional<std::string> windows_file_name(std::string_view path);

// The alert's source: its sending application when given, else the file name of its
// path, else "unknown".
std::string alert_source_key(const NorvAlert& alert);

// The title for a warning or critical alert; none for every other severity.
std::optional<std::string> notification_title(const NorvAlert& alert);

// The alerts of `current` that were not in `previous`, in the Bridge's order. Every
// alert is new when `previous` is empty.
std::vector<const NorvAlert*> new_alerts(const std::vector<NorvAlert>& previous, const std::vector<NorvAlert>& current);

// Records `now` for `key` and answers true, unless the key notified less than the
// cooldown before `now`; then nothing changes and the answer is false.
bool claim_notification(std::map<std::string, std::chrono::steady_clock::time_point>& last_notified,
                        const std::string& key, std::chrono::steady_clock::time_point now);

// Shows a desktop notification for each new warning or critical alert whose source is
// not cooling down.
void notify_new_alerts(App& app, const std::vector<NorvAlert>& previous, const std::vector<NorvAlert>& current);

} // namespace norv
