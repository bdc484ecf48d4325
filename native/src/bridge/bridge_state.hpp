#pragma once

#include "core/guarded.hpp"
#include "core/json.hpp"
#include "platform/process.hpp"

#include <memory>
#include <mutex>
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

// The Bridge's supervision state. Each field has its own lock.
struct BridgeState {
    Guarded<BridgeStatus> status{BridgeStopped{}};
    Guarded<BridgeConnection> connection{
        BridgeConnection{BridgeMode::Sidecar, "http://localhost:" + std::to_string(DEFAULT_BRIDGE_PORT)}};

    // The sidecar we own, if any. Stopping it holds this lock while the child ends.
    std::mutex child_mutex;
    std::unique_ptr<ChildProcess> child;
};

OrderedJson bridge_status_json(const BridgeStatus& status);
OrderedJson bridge_connection_json(const BridgeConnection& connection);
const char* bridge_mode_name(BridgeMode mode);

} // namespace norv
