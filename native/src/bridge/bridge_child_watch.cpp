#include "bridge/bridge_child_watch.hpp"

#include "bridge/bridge_supervisor.hpp"

namespace norv {

void check_bridge_child(App& app) {
    auto& state = app.state<BridgeState>();
    // Taken first: a retry or a stop after this point makes the write below a no-op.
    const std::uint64_t run = state.runs.current();
    if (!std::holds_alternative<BridgeHealthy>(state.status.get())) {
        // A start in progress watches its own child; a failed or stopped one has none.
        return;
    }
    std::optional<ExitStatus> exited;
    {
        std::lock_guard lock(state.child_mutex);
        if (!state.child) {
            return;
        }
        exited = state.child->try_wait();
    }
    if (!exited) {
        return;
    }
    const std::string message = "Bridge exited with status: " + describe_exit_status(*exited);
    if (set_status_if_current(state, run, BridgeFailed{message})) {
        emit_bridge_error(app, message);
    }
}

} // namespace norv
