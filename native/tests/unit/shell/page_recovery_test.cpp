/*
 * Drives PageRecovery through timed tables of page loads and process endings, and checks the step
 * it returns for each ending: reload the page, show the stopped page, or do nothing. play replays
 * one table against a PageRecovery object. Load rows go to on_page_loading and the other rows to
 * on_page_ended, each at a fixed start time plus the row's offset. Each case gets a fresh object,
 * except in the test that calls on_reload_asked between two tables on the same one. The last test
 * checks the stopped page's HTML.
 */
#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norv {
namespace {

using namespace std::chrono_literals;
using Step = PageRecoveryStep;

// One event of a table: a load of the page began (`load`), or its process ended.
struct Event {
    // Offset of the row from the table's start time.
    std::chrono::seconds at;
    PageEndReason reason;
    Step step;
    // When true the row is a load, and play uses only its time.
    bool load = false;
};

// Builds a load row; play never reads its reason or step.
Event loaded(std::chrono::seconds at) { return {at, PageEndReason::Crashed, Step::Nothing, true}; }

void play(const char* name, const std::vector<Event>& events, PageRecovery& recovery) {
    // Offsets are added to a point 1000 s past the clock's epoch, so no row falls on a
    // default-constructed time_point.
    const auto start = PageRecovery::Clock::time_point{} + 1000s;
    for (const auto& event : events) {
        if (event.load) {
            recovery.on_page_loading(start + event.at);
            continue;
        }
        // A failure prints the case name and the row's offset in seconds.
        EXPECT_EQ(recovery.on_page_ended(event.reason, start + event.at), event.step)
            << name << " at " << event.at.count() << " s";
    }
}

TEST(PageRecovery, StopsAPageThatKeepsEndingSoonAfterItsLoad) {
    const auto crashed = PageEndReason::Crashed;
    const auto memory = PageEndReason::OutOfMemory;
    struct Case {
        const char* name;
        std::vector<Event> events;
    };
    // Taken together the rows give the rule: four endings in a row, each soon after the latest
    // load or reload, return ShowStopped. 100 s after counts as soon, because four such endings
    // stop the page. An ending 600 s after the one before it does not count and starts the count
    // afresh: 630 s reloads, then 640, 650 and 660 s reload and 670 s stops. EndedByShell returns
    // Nothing and is not counted, so the three crashes in that case all reload. Once stopped,
    // every later ending returns ShowStopped.
    const std::vector<Case> cases = {
        {"one crash reloads", {loaded(0s), {5s, crashed, Step::Reload}}},
        {"out of memory reloads as a crash does", {loaded(0s), {5s, memory, Step::Reload}}},
        {"the fourth ending in a row soon after its load stops",
         {loaded(0s),
          {1s, crashed, Step::Reload},
          loaded(1s),
          {2s, memory, Step::Reload},
          loaded(2s),
          {3s, crashed, Step::Reload},
          loaded(3s),
          {4s, crashed, Step::ShowStopped}}},
        {"a page that crashes as it loads, before the load reports itself, stops",
         {{0s, crashed, Step::Reload},
          {1s, crashed, Step::Reload},
          {2s, crashed, Step::Reload},
          {3s, crashed, Step::ShowStopped}}},
        {"endings 30 s after each load, a few a minute at most, still stop",
         {loaded(0s),
          {30s, crashed, Step::Reload},
          loaded(31s),
          {61s, crashed, Step::Reload},
          loaded(62s),
          {92s, crashed, Step::Reload},
          loaded(93s),
          {123s, crashed, Step::ShowStopped}}},
        {"and so do endings 100 s after each load",
         {loaded(0s),
          {100s, crashed, Step::Reload},
          {200s, crashed, Step::Reload},
          {300s, crashed, Step::Reload},
          {400s, crashed, Step::ShowStopped}}},
        {"an ending long after the load always reloads",
         {loaded(0s),
          {600s, crashed, Step::Reload},
          {1200s, crashed, Step::Reload},
          {1800s, crashed, Step::Reload},
          {2400s, crashed, Step::Reload},
          {3000s, memory, Step::Reload}}},
        {"a long run between quick endings starts the count afresh",
         {loaded(0s),
          {10s, crashed, Step::Reload},
          {20s, crashed, Step::Reload},
          {30s, crashed, Step::Reload},
          {630s, crashed, Step::Reload},
          {640s, crashed, Step::Reload},
          {650s, crashed, Step::Reload},
          {660s, crashed, Step::Reload},
          {670s, crashed, Step::ShowStopped}}},
        {"a page the user or the page itself loads again is timed from that load",
         {loaded(0s),
          {10s, crashed, Step::Reload},
          {20s, crashed, Step::Reload},
          loaded(200s),
          {400s, crashed, Step::Reload},
          {410s, crashed, Step::Reload}}},
        {"once stopped, the window stays stopped however long it waits",
         {{0s, crashed, Step::Reload},
          {1s, crashed, Step::Reload},
          {2s, crashed, Step::Reload},
          {3s, crashed, Step::ShowStopped},
          {3600s, crashed, Step::ShowStopped}}},
        {"a process the shell ended itself is left ended",
         {loaded(0s),
          {0s, PageEndReason::EndedByShell, Step::Nothing},
          {1s, crashed, Step::Reload},
          {2s, PageEndReason::EndedByShell, Step::Nothing},
          {3s, crashed, Step::Reload},
          {4s, crashed, Step::Reload},
          {5s, PageEndReason::EndedByShell, Step::Nothing}}},
    };
    // A fresh PageRecovery for each case, so neither a count nor the stopped state carries into
    // the next case.
    for (const auto& c : cases) {
        PageRecovery recovery;
        play(c.name, c.events, recovery);
    }
}

// The same object first reaches ShowStopped; after on_reload_asked, four new quick crashes are
// needed to stop it again, the fourth at 8 s.
TEST(PageRecovery, AReloadTheUserAsksForStartsTheCountAfresh) {
    PageRecovery recovery;
    play("stopped",
         {{0s, PageEndReason::Crashed, Step::Reload},
          {1s, PageEndReason::Crashed, Step::Reload},
          {2s, PageEndReason::Crashed, Step::Reload},
          {3s, PageEndReason::Crashed, Step::ShowStopped}},
         recovery);
    recovery.on_reload_asked();
    play("asked for again",
         {loaded(4s),
          {5s, PageEndReason::Crashed, Step::Reload},
          {6s, PageEndReason::Crashed, Step::Reload},
          {7s, PageEndReason::Crashed, Step::Reload},
          {8s, PageEndReason::Crashed, Step::ShowStopped}},
         recovery);
}

// The address goes inside an href attribute, so & and the double quotes must come out as &amp; and
// &quot;; a raw quote would end the attribute early.
TEST(PageRecovery, TheStoppedPageLinksBackToThePageWithItsAddressEscaped) {
    const std::string html = page_stopped_html(PageEndReason::OutOfMemory, "norv://app/?a=1&b=\"2\"");
    EXPECT_NE(html.find(R"(<a href="norv://app/?a=1&amp;b=&quot;2&quot;">Reload</a>)"), std::string::npos)
        << html;
    // The OutOfMemory reason selects the wording the page shows.
    EXPECT_NE(html.find("ran out of memory"), std::string::npos);
}

} // namespace
} // namespace norv
