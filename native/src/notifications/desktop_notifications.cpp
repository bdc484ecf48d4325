/*
 * Turns alerts newly seen in a monitor cycle into desktop notifications. plan_notifications keeps
 * the alerts whose ids were not in the previous list and drops any severity other than critical or
 * warning. Each source (the sending application, else the file name of the alert's path) may
 * notify at most once per cooldown, tracked in the shared last_notified map. Up to
 * MAX_NOTIFICATIONS_PER_CYCLE alerts are shown one by one, and the rest are counted into one
 * summary line. show_notifications then hands them to the notifier, if there is one.
 */
#include "notifications/desktop_notifications.hpp"

#include "core/text.hpp"
#include "core/unicode_case.hpp"
#include "platform/notifier.hpp"

#include <unordered_set>

namespace norv {

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_drive_prefix(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Drops what Windows treats as the path's prefix: a drive ("C:") or the server and
// share of a UNC path ("\\server\share").
std::string_view strip_prefix(std::string_view path) {
    if (is_drive_prefix(path)) {
        return path.substr(2);
    }
    if (path.size() >= 2 && is_separator(path[0]) && is_separator(path[1])) {
        std::string_view rest = path.substr(2);
        // Two parts are dropped, server then share. The server's following separator is removed
        // but the share's is kept, e.g. "\\srv\sh\a.txt" leaves "\a.txt".
        for (int part = 0; part < 2 && !rest.empty(); ++part) {
            std::size_t end = 0;
            while (end < rest.size() && !is_separator(rest[end])) {
                ++end;
            }
            rest.remove_prefix(end);
            if (part == 0 && !rest.empty()) {
                rest.remove_prefix(1);
            }
        }
        return rest;
    }
    return path;
}

} // namespace

std::optional<std::string> windows_file_name(std::string_view path) {
    std::string_view rest = strip_prefix(path);
    std::optional<std::string_view> last;
    std::size_t start = 0;
    // The loop runs up to i == size so the last component, which has no separator after it, is
    // also seen, e.g. "C:\dir\a.log" yields "a.log".
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || is_separator(rest[i])) {
            std::string_view component = rest.substr(start, i - start);
            // Empty components (doubled or trailing separators) and "." name nothing.
            if (!component.empty() && component != ".") {
                last = component;
            }
            start = i + 1;
        }
    }
    // A path ending in ".." names no file, and neither does one with no real component, e.g.
    // "C:\"; both give none.
    if (!last || *last == "..") {
        return std::nullopt;
    }
    return std::string(*last);
}

std::string alert_source_key(const NorvAlert& alert) {
    // An empty sending application counts as absent. With no usable file name either, all such
    // alerts share the key "unknown" and so one cooldown.
    if (alert.sending_application && !alert.sending_application->empty()) {
        return *alert.sending_application;
    }
    if (auto name = windows_file_name(alert.file_path)) {
        return *name;
    }
    return "unknown";
}

std::optional<std::string> notification_title(const NorvAlert& alert) {
    // Severity is matched without regard to case, e.g. "CRITICAL" or "Warning"; any other severity
    // gets no title and so no notification.
    std::string severity = unicode_lower(alert.severity);
    if (severity == "critical") {
        return std::string(CRITICAL_TITLE);
    }
    if (severity == "warning") {
        return std::string(WARNING_TITLE);
    }
    return std::nullopt;
}

std::vector<const NorvAlert*> new_alerts(const std::vector<NorvAlert>& previous,
                                         const std::vector<NorvAlert>& current) {
    std::unordered_set<std::string> known;
    for (const auto& alert : previous) {
        known.insert(alert.id);
    }
    std::vector<const NorvAlert*> fresh;
    for (const auto& alert : current) {
        // With an empty previous list every current alert is new, and an id listed twice in
        // current is returned twice.
        if (known.empty() || !known.contains(alert.id)) {
            fresh.push_back(&alert);
        }
    }
    return fresh;
}

bool claim_notification(std::map<std::string, std::chrono::steady_clock::time_point>& last_notified,
                        const std::string& key, std::chrono::steady_clock::time_point now) {
    auto found = last_notified.find(key);
    // A source is refused while less than the cooldown has passed since its last claim; a claim at
    // exactly the cooldown succeeds and restarts it.
    if (found != last_notified.end() && now - found->second < NOTIFICATION_COOLDOWN) {
        return false;
    }
    last_notified[key] = now;
    return true;
}

void forget_cooled_sources(std::map<std::string, std::chrono::steady_clock::time_point>& last_notified,
                           std::chrono::steady_clock::time_point now) {
    // Uses the same >= bound as claim_notification, so a removed entry could have been claimed
    // anyway, and the map keeps only sources that are still cooling down.
    std::erase_if(last_notified,
                  [now](const auto& entry) { return now - entry.second >= NOTIFICATION_COOLDOWN; });
}

namespace {

// 1995 as "1,995".
std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    // Commas go in from the right every three digits. For 1234567 a comma is inserted at 4, giving
    // 1234,567, then at 1, giving 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

} // namespace

std::string summary_text(std::size_t critical, std::size_t warnings) {
    const std::size_t total = critical + warnings;
    std::string what;
    // The noun follows the mix, e.g. 0 critical and 1 warning gives "… and 1 more warning", and 2
    // critical and 3 warnings give "… and 5 more alerts".
    if (warnings == 0) {
        what = total == 1 ? "critical alert" : "critical alerts";
    } else if (critical == 0) {
        what = total == 1 ? "warning" : "warnings";
    } else {
        what = "alerts";
    }
    return "\u2026 and " + grouped(total) + " more " + what;
}

std::vector<DesktopNotification> plan_notifications(App& app, const std::vector<NorvAlert>& previous,
                                                    const std::vector<NorvAlert>& current) {
    auto& state = app.state<NotificationState>();
    std::vector<DesktopNotification> shown;
    std::size_t critical_left = 0;
    std::size_t warnings_left = 0;
    // One instant for the whole pass: every source claimed in it starts its cooldown here,
    // before anything is shown, so a notification that fails to show still counts.
    const auto now = app.platform().clock->monotonic_now();
    // Forgetting, claiming and counting all happen inside one with() call on the shared map.
    state.last_notified.with([&](auto& last_notified) {
        forget_cooled_sources(last_notified, now);
        for (const NorvAlert* alert : new_alerts(previous, current)) {
            auto title = notification_title(*alert);
            if (!title || !claim_notification(last_notified, alert_source_key(*alert), now)) {
                continue;
            }
            if (shown.size() < MAX_NOTIFICATIONS_PER_CYCLE) {
                // Bounded here, so a flood of long summaries holds little while it waits.
                shown.push_back({*title, shown_text(alert->summary, NOTICE_TEXT_CAP)});
            } else if (*title == CRITICAL_TITLE) {
                ++critical_left;
            } else {
                ++warnings_left;
            }
        }
    });
    if (critical_left + warnings_left > 0) {
        // The summary takes the critical title if any alert left over was critical, e.g. 1
        // critical and 4 warnings give the critical title with "… and 5 more alerts".
        shown.push_back(
            {critical_left > 0 ? CRITICAL_TITLE : WARNING_TITLE, summary_text(critical_left, warnings_left)});
    }
    return shown;
}

void show_notifications(App& app, const std::vector<DesktopNotification>& notifications) {
    auto* notifier = app.platform().notifier;
    if (!notifier) {
        return;
    }
    // Failures to show are ignored, since the cooldowns already started during planning.
    for (const auto& notification : notifications) {
        (void)notifier->show(notification.title, notification.body);
    }
}

void notify_new_alerts(App& app, const std::vector<NorvAlert>& previous,
                       const std::vector<NorvAlert>& current) {
    // Planning finishes, and its with() call returns, before the notifier is called.
    show_notifications(app, plan_notifications(app, previous, current));
}

} // namespace norv
