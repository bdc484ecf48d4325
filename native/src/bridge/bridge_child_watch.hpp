#pragma once

#include "app/app.hpp"

namespace norv {

// Looks at the sidecar without waiting. When it has ended after its start succeeded, and
// no retry or stop has taken over since, the status becomes Failed with the exit text the
// start uses and "bridge-error" is sent, so the page offers a restart. The health monitor
// calls this on every poll.
void check_bridge_child(App& app);

} // namespace norv
