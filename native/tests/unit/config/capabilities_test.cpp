/*
 * Tests the resolved capability table, a map from command name to the grants that allow it, and
 * permits, which answers for a command, a window label and a flag. With the flag false, even a
 * granted command is refused.
 */
#include "capabilities.hpp"

#include <gtest/gtest.h>

using namespace norv;

// 142 counts distinct commands. A grants list of size two marks a command granted twice, and the
// expected list is in sorted order, matching the order in which the table is walked.
TEST(Capabilities, TheTableHoldsExactly142CommandsWithEightGrantedTwice) {
    auto table = resolve_capabilities();
    EXPECT_EQ(table.allowed.size(), 142u);
    std::vector<std::string> twice;
    for (const auto& [command, grants] : table.allowed) {
        if (grants.size() == 2) {
            twice.push_back(command);
        }
    }
    EXPECT_EQ(twice, (std::vector<std::string>{
                         "plugin:autostart|disable", "plugin:autostart|enable", "plugin:autostart|is_enabled",
                         "plugin:dialog|open", "plugin:notification|is_permission_granted",
                         "plugin:notification|notify", "plugin:notification|request_permission",
                         "plugin:window|is_maximized"}));
}

// The refused list holds window commands that resize, retitle, hide, maximize or show, plus
// window-state commands, deep-link register, hostname, exit and webview creation.
TEST(Capabilities, MainMayCallTheTitleBarCommandsAndNothingThatMovesOrHidesTheWindow) {
    auto table = resolve_capabilities();
    for (const char* granted :
         {"plugin:window|minimize", "plugin:window|toggle_maximize", "plugin:window|close",
          "plugin:window|start_dragging", "plugin:window|internal_toggle_maximize", "plugin:store|load",
          "plugin:store|save", "plugin:store|entries", "plugin:deep-link|get_current",
          "plugin:os|platform"}) {
        EXPECT_TRUE(table.permits(granted, "main", true)) << granted;
    }
    for (const char* refused :
         {"plugin:window|set_size", "plugin:window|set_title", "plugin:window|hide", "plugin:window|maximize",
          "plugin:window-state|filename", "plugin:window-state|restore_state",
          "plugin:window-state|save_window_state", "plugin:deep-link|register", "plugin:os|hostname",
          "plugin:app|exit", "plugin:webview|create_webview", "plugin:window|show"}) {
        EXPECT_FALSE(table.permits(refused, "main", true)) << refused;
    }
}

TEST(Capabilities, OtherWindowsAndForeignOriginsGetNothing) {
    auto table = resolve_capabilities();
    EXPECT_FALSE(table.permits("plugin:window|minimize", "other", true));
    EXPECT_FALSE(table.permits("plugin:window|minimize", "main", false));
    // Label matching is case-sensitive, so "Main" is refused.
    EXPECT_FALSE(table.permits("plugin:window|minimize", "Main", true));
}
