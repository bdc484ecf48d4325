#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

#include <string>

namespace norv {

// Who is calling a platform command.
struct PlatformCaller {
    std::string window_label;
    bool is_local_origin = false;
};

// The components' platform-specific commands (dialogs, notifications, autostart, os, ...).
class ComponentHost {
public:
    virtual ~ComponentHost() = default;
    virtual Result<Json> call(const std::string& component, const std::string& command, const Json& args) = 0;
};

inline constexpr const char* NOT_ALLOWED_PREFIX = "not allowed: ";

// Runs a platform command ("plugin:<component>|<command>") from the page after checking it
// against the access-control table. Call on the event loop's thread.
Result<Json> run_platform_command(App& app, ComponentHost& components, const PlatformCaller& caller,
                                  const std::string& command, const Json& args);

} // namespace norv
