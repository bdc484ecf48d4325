#pragma once

#include "core/result.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace norv {

// The Bridge executable's file name; it carries the platform's executable suffix.
#if defined(_WIN32)
inline constexpr const char* BRIDGE_EXECUTABLE_NAME = "Corvane.Bridge.exe";
#else
inline constexpr const char* BRIDGE_EXECUTABLE_NAME = "Corvane.Bridge";
#endif

// Where the Bridge executable may be.
struct BridgeSearch {
    // CORVANE_BRIDGE_BIN, when set and valid Unicode; then the only candidate.
    std::optional<std::string> override_path;
    // The application's resource folder, when the shell can report it.
    std::optional<std::filesystem::path> resource_dir;
    // The source folder on the build machine; empty in a build that leaves it out.
    std::filesystem::path source_dir;
    // Relative candidates are taken from here; empty means the working directory.
    std::filesystem::path working_dir;
};

// The Bridge executable: the override alone when it is set; otherwise the packaged
// executable, then the newest-named packaged version folder, then development builds.
Result<std::filesystem::path> find_bridge_executable(const BridgeSearch& search);

} // namespace norv
