#pragma once

#include "app/app.hpp"

#include <string>

namespace norv {

// Looks at the sidecar without waiting. When it has ended after its start succeeded, and
// no retry or stop has taken over since, the status becomes Failed with the exit text the
// start uses and "bridge-error" is sent, so the page offers a restart. The health monitor
// calls this on every poll.
void check_bridge_child(App& app);

// The health monitor's status request got no answer at all (a time-out, a refused
// connection). A Healthy Bridge, sidecar or adopted, becomes Failed with "Bridge is not
// answering: " and `reason`, and "bridge-error" is sent, as for a child that ended: a
// Bridge that hangs is not shown as Healthy for as long as it hangs.
void note_bridge_unanswered(App& app, const std::string& reason);

// The status request got an answer again: a Bridge failed only for not answering, in the
// same run, is Healthy again and "bridge-ready" is sent.
void note_bridge_answered(App& app);

} // namespace norv
