/*
 * Command handlers over the App's health-monitor and bridge states; each reads or edits one
 * guarded field once and turns the result into JSON.
 */
#include "commands/shell_commands.hpp"

namespace norv {

Result<OrderedJson> toggle_pause(App& app) {
    // The flip and the read happen under one lock, so two concurrent toggles each report a
    // different state.
    bool paused = app.state<HealthMonitorState>().paused.with([](bool& flag) {
        flag = !flag;
        return flag;
    });
    return OrderedJson(paused);
}

Result<OrderedJson> get_health_state(App& app) {
    return OrderedJson(health_state_name(app.state<HealthMonitorState>().health.get()));
}

Result<OrderedJson> get_bridge_status(App& app) {
    return bridge_status_json(app.state<BridgeState>().status.get());
}

Result<OrderedJson> get_bridge_connection(App& app) {
    return bridge_connection_json(app.state<BridgeState>().connection.get());
}

} // namespace norv
