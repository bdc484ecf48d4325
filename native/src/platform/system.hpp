#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace norv {

// The process environment, read afresh on every call.
class Environment {
public:
    virtual ~Environment() = default;
    // Unset and not-valid-UTF-8 values are both absent.
    virtual std::optional<std::string> get(const std::string& name) const = 0;
    virtual std::map<std::string, std::string> snapshot() const = 0;
};

// Well-known folders.
class Paths {
public:
    virtual ~Paths() = default;
    // The user's profile folder, if it can be determined.
    virtual std::optional<std::string> profile_dir() const = 0;
    // The folder that holds the executable's resources (icons/...).
    virtual std::string resource_dir() const = 0;
    // The folder of the running executable.
    virtual std::string executable_dir() const = 0;
    // The shell's per-user configuration and data folders for this application.
    virtual std::string app_config_dir() const = 0;
    virtual std::string app_data_dir() const = 0;
    // The user's folder for downloaded files, where the page's exports are saved.
    virtual std::string download_dir() const = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::steady_clock::time_point monotonic_now() const = 0;
    virtual std::chrono::system_clock::time_point system_now() const = 0;
};

} // namespace norv
