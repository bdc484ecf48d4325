#pragma once

#include "app/app.hpp"

namespace norv {

// The setup hook: runs once on the event loop's thread after the window exists. Puts up
// the tray, subscribes to deep links and starts the background tasks. Never fails.
void setup_app(const AppHandle& app);

} // namespace norv
