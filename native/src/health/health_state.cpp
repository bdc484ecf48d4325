/*
 * Converts health values to their outward forms: a colour to its display name, and a status
 * summary to JSON whose members keep the order in which they are set here.
 */
#include "health/health_state.hpp"

#include <cmath>

namespace norv {

const char* health_state_name(HealthState state) {
    switch (state) {
    case HealthState::Green:
        return "Green";
    case HealthState::Yellow:
        return "Yellow";
    case HealthState::Red:
        return "Red";
    // Gray breaks out of the switch, so Gray and any value outside the four named cases share the
    // one fallback return.
    case HealthState::Gray:
        break;
    }
    return "Gray";
}

OrderedJson norv_status_json(const NorvStatus& status) {
    OrderedJson out = OrderedJson::object();
    out["overallStatus"] = status.overall_status;
    out["activeInterfaces"] = status.active_interfaces;
    out["stoppedInterfaces"] = status.stopped_interfaces;
    out["totalMessagesProcessed"] = status.total_messages_processed;
    out["totalErrors"] = status.total_errors;
    // A NaN or infinite rate becomes null, since JSON has no number form for it.
    out["errorRate"] =
        std::isfinite(status.error_rate) ? OrderedJson(status.error_rate) : OrderedJson(nullptr);
    out["recentAlerts"] = status.recent_alerts;
    out["lastMessageAt"] =
        status.last_message_at ? OrderedJson(*status.last_message_at) : OrderedJson(nullptr);
    return out;
}

} // namespace norv
