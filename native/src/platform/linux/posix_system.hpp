#pragma once

#include "platform/system.hpp"

namespace norv {

class PosixEnvironment : public Environment {
public:
    std::optional<std::string> get(const std::string& name) const override;
    std::map<std::string, std::string> snapshot() const override;
};

// $HOME (else the password database) as the profile; XDG folders for the shell's files;
// the resource folder beside the executable in a build tree, <prefix>/lib/norv installed.
class XdgPaths : public Paths {
public:
    std::optional<std::string> profile_dir() const override;
    std::string resource_dir() const override;
    std::string executable_dir() const override;
    std::string app_config_dir() const override;
    std::string app_data_dir() const override;
    // The XDG download folder (user-dirs.dirs), else "Downloads" in the profile folder.
    std::string download_dir() const override;
};

class SystemClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override {
        return std::chrono::steady_clock::now();
    }
    std::chrono::system_clock::time_point system_now() const override {
        return std::chrono::system_clock::now();
    }
};

} // namespace norv
