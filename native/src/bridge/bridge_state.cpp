/*
 * Turns the Bridge's status and connection into JSON objects for the page, and writes a new status
 * only while the given start run is still current. The status object always has a "type" field,
 * and a Failed status also carries its message.
 */
#include "bridge/bridge_state.hpp"

namespace norv {

OrderedJson bridge_status_json(const BridgeStatus& status) {
    OrderedJson out = OrderedJson::object();
    if (std::holds_alternative<BridgeStarting>(status)) {
        out["type"] = "Starting";
    } else if (std::holds_alternative<BridgeHealthy>(status)) {
        out["type"] = "Healthy";
    } else if (const auto* failed = std::get_if<BridgeFailed>(&status)) {
        out["type"] = "Failed";
        out["message"] = failed->message;
    } else {
        // BridgeStopped is the only alternative left once the three others are tested.
        out["type"] = "Stopped";
    }
    return out;
}

bool set_status_if_current(BridgeState& state, std::uint64_t run, BridgeStatus status) {
    return state.status.with([&](BridgeStatus& current) {
        if (!state.runs.is_current(run)) {
            return false;
        }
        current = std::move(status);
        return true;
    });
}

// Any mode other than Service is named "sidecar".
const char* bridge_mode_name(BridgeMode mode) { return mode == BridgeMode::Service ? "service" : "sidecar"; }

OrderedJson bridge_connection_json(const BridgeConnection& connection) {
    OrderedJson out = OrderedJson::object();
    out["mode"] = bridge_mode_name(connection.mode);
    out["apiBase"] = connection.api_base;
    return out;
}

} // namespace norv
