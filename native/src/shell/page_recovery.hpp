#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace norv {

// Why the process that runs the window's page ended.
enum class PageEndReason { Crashed, OutOfMemory, EndedByShell };

// What the window does once that process has ended.
enum class PageRecoveryStep { Nothing, Reload, ShowStopped };

// Decides whether a page whose process ended is loaded again. A page that keeps ending soon
// after it is loaded (one that crashes as it loads, or a screen that exhausts memory each time
// it is shown) would otherwise reload for ever, however long each load lasts: once the page has
// ended within QUICK_END of its load more than MAX_QUICK_RELOADS times in a row, the window
// stops on a plain page that offers to load it again. A page that ran longer than that before
// it ended is reloaded, and the count starts afresh. Once stopped, the window stays stopped
// until the user asks for the page again.
class PageRecovery {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MAX_QUICK_RELOADS = 3;
    static constexpr std::chrono::seconds QUICK_END{120};

    // A load of the page began: its own, the user's, or the reload this policy asked for.
    void on_page_loading(Clock::time_point now);
    PageRecoveryStep on_page_ended(PageEndReason reason, Clock::time_point now);
    // The user asked for the page again from the stopped window: the count starts afresh.
    void on_reload_asked();

private:
    // When the page now shown began to load; none before the first load.
    std::optional<Clock::time_point> m_loaded;
    // Reloads after an ending that came soon after its load, since the last longer run.
    int m_quick_reloads = 0;
    bool m_stopped = false;
};

// What the reloaded page tells the user, and the script that shows it over the page.
std::string page_reloaded_notice(PageEndReason reason);
std::string page_reloaded_notice_script(PageEndReason reason);

// The plain page the window shows once it no longer reloads by itself; its one link loads
// `reload_uri`.
std::string page_stopped_html(PageEndReason reason, std::string_view reload_uri);

} // namespace norv
