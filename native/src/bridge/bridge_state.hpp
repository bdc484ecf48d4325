#pragma once

#include "bridge/bridge_runs.hpp"
#include "core/guarded.hpp"
#include "core/json.hpp"
#include "platform/process.hpp"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace norv {

struct BridgeStarting {};
struct BridgeHealthy {};
struct BridgeFailed {
    std::string message;
};
struct BridgeStopped {};
using BridgeStatus = std::variant<BridgeStarting, BridgeHealthy, BridgeFailed, BridgeStopped>;

enum class BridgeMode { Service, Sidecar };

struct BridgeConnection {
    BridgeMode mode = BridgeMode::Sidecar;
    std::string api_base;
};

inline constexpr int DEFAULT_BRIDGE_PORT = 5100;

// The Bridge's supervision state. Each field has its own lock. The health monitor keeps its own
// view of the Bridge on purpose (see HealthMonitorState): the two answer different questions.
struct BridgeState {
    Guarded<BridgeStatus> status{BridgeStopped{}};
    Guarded<BridgeConnection> connection{
        BridgeConnection{BridgeMode::Sidecar, "http://localhost:" + std::to_string(DEFAULT_BRIDGE_PORT)}};

    // The sidecar we own, if any. Stopping it holds this lock while the child ends.
    std::mutex child_mutex;
    std::unique_ptr<ChildProcess> child;

    // Not a field the page sees: it keeps the runs of the Bridge start apart.
    BridgeRuns runs;
    // The run whose Failed status says only that the Bridge stopped answering the health
    // monitor, so an answer can make it Healthy again. Read and written only under the
    // lock of `status`, as part of it.
    std::optional<std::uint64_t> unanswered_run;
};

// Sets the status only while `run` is the current start run, and says whether it did. The
// run is checked under the status lock, so a superseding run's later write always wins.
bool set_status_if_current(BridgeState& state, std::uint64_t run, BridgeStatus status);

OrderedJson bridge_status_json(const BridgeStatus& status);
OrderedJson bridge_connection_json(const BridgeConnection& connection);
const char* bridge_mode_name(BridgeMode mode);

} // namespace norv
