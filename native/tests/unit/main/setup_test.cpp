#include "main/setup.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

using namespace norv;
using norv::testing::TestApp;

TEST(SetupHook, RunsWithoutATrayAndSubscribesOneDeepLinkListener) {
    TestApp t;
    setup_app(t.app);
    EXPECT_EQ(t.fixture.deep_links.listeners.size(), 1u);
    // The window and the commands are unaffected by the missing tray.
    EXPECT_EQ(t.call("get_health_state").value, Json("Gray"));
}
