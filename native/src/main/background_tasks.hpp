#pragma once

#include "main/app.hpp"

#include <string>
#include <vector>

namespace norv {

// The work the setup hook starts. Each lives in its subsystem.
void start_bridge_task(const AppHandle& app);
void health_monitor_loop(const AppHandle& app);
void restore_auth_on_startup(const AppHandle& app);
void token_refresh_loop(const AppHandle& app);

// Creates the tray icon "norv-tray" in Gray with the tooltip "Norv - Connecting...".
Result<void> create_tray(const AppHandle& app);

// The deep-link listener.
void handle_deep_link(const AppHandle& app, const std::vector<std::string>& urls);

} // namespace norv
