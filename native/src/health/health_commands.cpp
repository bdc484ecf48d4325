/*
 * Answers get_norv_status from the health monitor's last stored status, as JSON or null.
 */
#include "health/health_commands.hpp"

namespace norv {

Result<OrderedJson> get_norv_status(App& app) {
    auto status = app.state<HealthMonitorState>().last_status.get();
    if (!status) {
        return OrderedJson(nullptr);
    }
    return norv_status_json(*status);
}

} // namespace norv
