/*
 * Tests the window event handlers on fake windows. hide_on_close turns a close request into a hide
 * and leaves other events alone. on_second_instance shows the main window and then focuses it.
 * main_window returns the fixture's window only while it has exactly one web view.
 */
#include "shell/window_events.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

using namespace norv;
using norv::testing::TestApp;

TEST(HideOnClose, EveryCloseRequestBecomesAHide) {
    headless::FakeWindow window;
    WindowEvent close{WindowEventKind::CloseRequested, false};
    hide_on_close(window, close);
    EXPECT_TRUE(close.close_cancelled);
    EXPECT_FALSE(window.visible);

    WindowEvent other{WindowEventKind::Other, false};
    window.visible = true;
    hide_on_close(window, other);
    EXPECT_FALSE(other.close_cancelled);
    EXPECT_TRUE(window.visible);
}

// close_cancelled is set even when the hide fails, so the window stays open and visible instead of
// closing.
TEST(HideOnClose, AFailedHideStillCancelsTheCloseAndKeepsTheWindow) {
    headless::FakeWindow window;
    window.fail_hide = true;
    WindowEvent close{WindowEventKind::CloseRequested, false};
    hide_on_close(window, close);
    EXPECT_TRUE(close.close_cancelled);
    EXPECT_TRUE(window.visible);
}

TEST(SecondInstance, ShowsThenFocusesTheMainWindow) {
    TestApp t;
    auto& window = *t.fixture.windows.windows.front();
    window.visible = false;
    // show is called before set_focus.
    on_second_instance(*t.app, {"norv", "corvane-norv://auth/callback?token=x"}, "/tmp");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "set_focus"}));
    EXPECT_TRUE(window.visible);
    EXPECT_TRUE(window.focused);
}

// Each call is still made when the one before it fails, and no error comes out of
// on_second_instance.
TEST(SecondInstance, ErrorsOfShowAndFocusAreIgnored) {
    TestApp t;
    auto& window = *t.fixture.windows.windows.front();
    window.fail_show = true;
    window.fail_focus = true;
    on_second_instance(*t.app, {}, "/");
    EXPECT_EQ(window.calls, (std::vector<std::string>{"show", "set_focus"}));
}

TEST(MainWindow, IsFoundOnlyWithExactlyOneWebView) {
    TestApp t;
    auto& window = *t.fixture.windows.windows.front();
    EXPECT_EQ(main_window(*t.app), &window);
    window.web_views = 0;
    EXPECT_EQ(main_window(*t.app), nullptr);
    window.web_views = 2;
    EXPECT_EQ(main_window(*t.app), nullptr);
    // With no main window, a second instance touches no window at all.
    on_second_instance(*t.app, {}, "/");
    EXPECT_TRUE(window.calls.empty());
}
