#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

namespace norv {

// Why the process that runs the window's page ended.
enum class PageEndReason { Crashed, OutOfMemory, EndedByShell };

// What the window does once that process has ended.
enum class PageRecoveryStep { Nothing, Reload, ShowStopped };

// Decides whether a page whose process ended is loaded again. A page that keeps ending (one
// that crashes as it loads, or a screen that exhausts memory each time it is shown) would
// otherwise reload for ever: after MAX_RELOADS reloads within RELOAD_SPAN, the window stops
// on a plain page that offers to load it again.
class PageRecovery {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int MAX_RELOADS = 3;
    static constexpr std::chrono::seconds RELOAD_SPAN{60};

    PageRecoveryStep on_page_ended(PageEndReason reason, Clock::time_point now);
    // The user asked for the page again from the stopped window: the count starts afresh.
    void on_reload_asked();

private:
    std::deque<Clock::time_point> m_reloads;
};

// What the reloaded page tells the user, and the script that shows it over the page.
std::string page_reloaded_notice(PageEndReason reason);
std::string page_reloaded_notice_script(PageEndReason reason);

// The plain page the window shows once it no longer reloads by itself; its one link loads
// `reload_uri`.
std::string page_stopped_html(PageEndReason reason, std::string_view reload_uri);

} // namespace norv
