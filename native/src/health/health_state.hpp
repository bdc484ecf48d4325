#pragma once

#include "core/guarded.hpp"
#include "core/json.hpp"

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace norv {

enum class HealthState { Green = 0, Yellow = 1, Red = 2, Gray = 3 };

const char* health_state_name(HealthState state);

struct NorvStatus {
    std::string overall_status;
    std::int32_t active_interfaces = 0;
    std::int32_t stopped_interfaces = 0;
    std::int64_t total_messages_processed = 0;
    std::int64_t total_errors = 0;
    double error_rate = 0.0;
    std::int32_t recent_alerts = 0;
    std::optional<std::string> last_message_at;
};

struct NorvAlert {
    std::string id;
    std::string timestamp;
    std::string file_path;
    std::string severity;
    std::string summary;
    std::int32_t error_count = 0;
    std::int32_t warning_count = 0;
    std::optional<std::string> message_type;
    std::optional<std::string> sending_application;
    std::vector<std::string> details;
    bool acknowledged = false;
};

// What the health monitor last learned. Each field has its own lock.
// What the Bridge last reported. Kept apart from BridgeState on purpose: the monitor probes
// the Bridge on its own beat, whatever the supervisor knows of the process.
struct HealthMonitorState {
    Guarded<std::optional<NorvStatus>> last_status;
    Guarded<std::vector<NorvAlert>> recent_alerts;
    Guarded<HealthState> health{HealthState::Gray};
    Guarded<bool> paused{false};
    // Not a field the commands read: whether the cut of an alert list too long to read
    // whole has been logged, so a long busy spell is logged once.
    std::atomic<bool> alerts_cut_logged{false};
};

// The status as get_norv_status writes it: members in their fixed order, null for a
// non-finite error rate or a missing last-message time.
OrderedJson norv_status_json(const NorvStatus& status);

} // namespace norv
