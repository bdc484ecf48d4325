#pragma once

#include "app/app.hpp"
#include "health/health_state.hpp"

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
std::vector<const NorvAlert*> new_alerts(const std::vector<NorvAlert>& previous,
                                         const std::vector<NorvAlert>& current);

// Records `now` for `key` and answers true, unless the key notified less than the
// cooldown before `now`; then nothing changes and the answer is false.
bool claim_notification(std::map<std::string, std::chrono::steady_clock::time_point>& last_notified,
                        const std::string& key, std::chrono::steady_clock::time_point now);

// At most this many alerts are shown one by one per poll; the rest of a flood of new
// alerts is told in one summary notification.
inline constexpr std::size_t MAX_NOTIFICATIONS_PER_CYCLE = 5;

// A notice to show: the body is the alert's summary as shown_text (core/text.hpp) bounds it.
struct DesktopNotification {
    std::string title;
    std::string body;
};

// Forgets the sources whose cooldown has ended, so the map holds only the sources heard
// from within the last cooldown.
void forget_cooled_sources(std::map<std::string, std::chrono::steady_clock::time_point>& last_notified,
                           std::chrono::steady_clock::time_point now);

// The summary's text for `critical` and `warnings` alerts left out ("… and 1,995 more
// critical alerts").
std::string summary_text(std::size_t critical, std::size_t warnings);

// Claims the cooldown of each new warning or critical alert's source and answers what to
// show: the first MAX_NOTIFICATIONS_PER_CYCLE claimed alerts, then one summary of the rest.
std::vector<DesktopNotification> plan_notifications(App& app, const std::vector<NorvAlert>& previous,
                                                    const std::vector<NorvAlert>& current);

// Shows the notifications one after another; a failure to show one is dropped.
void show_notifications(App& app, const std::vector<DesktopNotification>& notifications);

// Plans and shows, on the calling thread, the notifications for the new alerts.
void notify_new_alerts(App& app, const std::vector<NorvAlert>& previous,
                       const std::vector<NorvAlert>& current);

} // namespace norv
