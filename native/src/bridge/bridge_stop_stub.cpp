#include "bridge/bridge_control.hpp"

#include "main/app.hpp"

namespace norv {

// Stands in until Bridge supervision lands: ends the child held in the state, if any.
void stop_bridge(App& app) {
    auto& state = app.state<BridgeState>();
    std::lock_guard lock(state.child_mutex);
    if (state.child) {
        (void)state.child->kill();
        (void)state.child->wait();
        state.child.reset();
    }
}

} // namespace norv
