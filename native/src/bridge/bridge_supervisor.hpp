#pragma once

#include "app/app.hpp"
#include "core/result.hpp"
#include "platform/process.hpp"
#include "platform/system.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace norv {

// The limits of one Bridge start. Tests shorten them; the program uses the defaults.
struct BridgeStartTimings {
    // The identity probe of a published service Bridge.
    std::chrono::milliseconds probe_timeout{2000};
    // How long the sidecar has to answer with its identity.
    std::chrono::milliseconds ready_limit{30000};
    std::chrono::milliseconds poll_interval{2000};
    // Each readiness request has its own limit, so one that never completes cannot hold the
    // poll past its overall limit.
    std::chrono::milliseconds request_timeout{2000};
};

// Adopts a published service Bridge, or starts the sidecar and waits until it answers with
// its identity. Runs one at a time; a newer run supersedes an older one's poll.
Result<void> start_bridge(App& app, const BridgeStartTimings& timings = {});

// The start-up task: start_bridge with the default limits.
void start_bridge_task(const AppHandle& app);

// Terminates the sidecar, if one is held, waits for it, and sets the status Stopped. A poll
// in progress ends without recording anything. A Bridge attached as a service is never stopped.
void stop_bridge(App& app);

// <profile>/.corvane/logs/bridge.log. Creates the logs folder; a failure to do so is left to
// whoever opens the file.
std::filesystem::path bridge_log_path(const Paths* paths);

// Sends "bridge-error" with the failure text to every page.
void emit_bridge_error(App& app, const std::string& message);

// The loopback port for the sidecar: `preferred` when it can be bound, else one the system
// chooses. The port is only tested, not held.
Result<std::uint16_t> reserve_bridge_port(std::uint16_t preferred);

// The shell's own environment with the sidecar's changes applied in order.
std::map<std::string, std::string>
bridge_child_environment(std::map<std::string, std::string> base, std::uint16_t port,
                         const std::optional<std::string>& bridge_environment);

// "exit code: N" (hexadecimal when the code's highest bit is set), or "signal: N".
std::string describe_exit_status(const ExitStatus& status);

} // namespace norv
