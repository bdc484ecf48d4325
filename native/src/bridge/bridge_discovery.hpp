#pragma once

#include "core/result.hpp"
#include "platform/http_client.hpp"
#include "platform/system.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace norv {

class App;

// The record a Bridge running as a service publishes about itself.
struct LocalBridgeDiscovery {
    std::uint8_t schema_version = 0;
    std::uint32_t process_id = 0;
    std::string api_base;
};

inline constexpr std::chrono::milliseconds BRIDGE_PROBE_TIMEOUT{2000};

// <profile>/.corvane/bridge/active.json, with "." standing in for a missing profile folder.
std::filesystem::path bridge_discovery_path(const Paths* paths);

// Reads the record. A member given twice, a missing member or an integer outside its
// type's range makes it invalid; members it does not know are ignored.
Result<LocalBridgeDiscovery> parse_bridge_discovery(std::string_view text);

// Only a plain http address on 127.0.0.1 or localhost with an explicit port and nothing
// after it may be adopted, so a tampered file cannot point the shell elsewhere.
bool is_loopback_api_base(std::string_view text);

// The address base with its trailing slashes removed, followed by "/api/health".
std::string bridge_probe_url(std::string_view api_base);

// True when the answer is a 2xx carrying the Bridge's name and the expected process id.
bool verify_bridge_identity(const HttpResponse& response, std::uint32_t expected_pid);

// Adopts a published service Bridge that proves its identity. Every failure is silent and
// answers false, so the caller goes on to start its own Bridge. `run` is the start run
// this belongs to; an adoption of a run that was superseded meanwhile changes nothing.
bool find_service_bridge(App& app, std::uint64_t run,
                         std::chrono::milliseconds probe_timeout = BRIDGE_PROBE_TIMEOUT);

} // namespace norv
