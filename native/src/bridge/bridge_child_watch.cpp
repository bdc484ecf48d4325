#include "bridge/bridge_child_watch.hpp"

#include "bridge/bridge_supervisor.hpp"

namespace norv {

void check_bridge_child(App& app) {
    auto& state = app.state<BridgeState>();
    // Taken first: a retry or a stop after this point makes the write below a no-op.
    const std::uint64_t run = state.runs.current();
    // A start in progress watches its own child; a failed or stopped one has none. A child
    // that stopped answering may still end, and its exit says more.
    const bool watched = state.status.with([&](const BridgeStatus& status) {
        return std::holds_alternative<BridgeHealthy>(status) || state.unanswered_run == run;
    });
    if (!watched) {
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
    const bool failed = state.status.with([&](BridgeStatus& status) {
        if (!state.runs.is_current(run)) {
            return false;
        }
        status = BridgeFailed{message};
        state.unanswered_run.reset();
        return true;
    });
    if (failed) {
        emit_bridge_error(app, message);
    }
}

void note_bridge_unanswered(App& app, const std::string& reason) {
    auto& state = app.state<BridgeState>();
    const std::uint64_t run = state.runs.current();
    const std::string message = "Bridge is not answering: " + reason;
    const bool failed = state.status.with([&](BridgeStatus& status) {
        if (!state.runs.is_current(run) || !std::holds_alternative<BridgeHealthy>(status)) {
            return false;
        }
        status = BridgeFailed{message};
        state.unanswered_run = run;
        return true;
    });
    if (failed) {
        emit_bridge_error(app, message);
    }
}

void note_bridge_answered(App& app) {
    auto& state = app.state<BridgeState>();
    const std::uint64_t run = state.runs.current();
    const bool recovered = state.status.with([&](BridgeStatus& status) {
        if (!state.runs.is_current(run) || state.unanswered_run != run ||
            !std::holds_alternative<BridgeFailed>(status)) {
            return false;
        }
        status = BridgeHealthy{};
        state.unanswered_run.reset();
        return true;
    });
    if (recovered) {
        app.emit("bridge-ready", nullptr);
    }
}

} // namespace norv
