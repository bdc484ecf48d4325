#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace norv {
namespace {

using namespace std::chrono_literals;
using Step = PageRecoveryStep;

struct Ending {
    std::chrono::seconds at;
    PageEndReason reason;
    Step step;
};

TEST(PageRecovery, ReloadsAFewTimesInAShortSpanThenStops) {
    const auto crashed = PageEndReason::Crashed;
    const auto memory = PageEndReason::OutOfMemory;
    struct Case {
        const char* name;
        std::vector<Ending> endings;
    };
    const std::vector<Case> cases = {
        {"one crash reloads", {{0s, crashed, Step::Reload}}},
        {"out of memory reloads as a crash does", {{0s, memory, Step::Reload}}},
        {"the fourth ending within a minute stops",
         {{0s, crashed, Step::Reload},
          {1s, memory, Step::Reload},
          {2s, crashed, Step::Reload},
          {3s, crashed, Step::ShowStopped},
          {4s, crashed, Step::ShowStopped}}},
        {"endings a minute apart always reload",
         {{0s, crashed, Step::Reload},
          {60s, crashed, Step::Reload},
          {120s, crashed, Step::Reload},
          {180s, crashed, Step::Reload},
          {240s, crashed, Step::Reload}}},
        {"the count follows the last minute",
         {{0s, crashed, Step::Reload},
          {30s, crashed, Step::Reload},
          {59s, crashed, Step::Reload},
          {60s, crashed, Step::Reload},
          {61s, crashed, Step::ShowStopped},
          {90s, crashed, Step::Reload}}},
        {"a process the shell ended itself is left ended",
         {{0s, PageEndReason::EndedByShell, Step::Nothing},
          {1s, crashed, Step::Reload},
          {2s, PageEndReason::EndedByShell, Step::Nothing},
          {3s, crashed, Step::Reload},
          {4s, crashed, Step::Reload},
          {5s, PageEndReason::EndedByShell, Step::Nothing}}},
    };
    const auto start = PageRecovery::Clock::time_point{} + 1000s;
    for (const auto& c : cases) {
        PageRecovery recovery;
        for (const auto& ending : c.endings) {
            EXPECT_EQ(recovery.on_page_ended(ending.reason, start + ending.at), ending.step)
                << c.name << " at " << ending.at.count() << " s";
        }
    }
}

TEST(PageRecovery, AReloadTheUserAsksForStartsTheCountAfresh) {
    PageRecovery recovery;
    const auto now = PageRecovery::Clock::time_point{} + 1000s;
    for (int i = 0; i < PageRecovery::MAX_RELOADS; ++i) {
        ASSERT_EQ(recovery.on_page_ended(PageEndReason::Crashed, now), Step::Reload);
    }
    ASSERT_EQ(recovery.on_page_ended(PageEndReason::Crashed, now), Step::ShowStopped);
    recovery.on_reload_asked();
    EXPECT_EQ(recovery.on_page_ended(PageEndReason::Crashed, now + 1s), Step::Reload);
}

TEST(PageRecovery, TheStoppedPageLinksBackToThePageWithItsAddressEscaped) {
    const std::string html = page_stopped_html(PageEndReason::OutOfMemory, "norv://app/?a=1&b=\"2\"");
    EXPECT_NE(html.find(R"(<a href="norv://app/?a=1&amp;b=&quot;2&quot;">Reload</a>)"), std::string::npos)
        << html;
    EXPECT_NE(html.find("ran out of memory"), std::string::npos);
}

} // namespace
} // namespace norv
