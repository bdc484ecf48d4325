#pragma once

#include "core/result.hpp"
#include "platform/file_io.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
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
    // The user the Bridge would run as.
    std::uint32_t user_id = current_user_id();
    // Told, in a sentence, of each development candidate that exists but is passed over.
    std::function<void(const std::string&)> on_skipped;
};

// What a folder entry must be to be trusted.
enum class EntryKind { File, Folder };

// Why an entry of `kind` with this owner and mode may hold a program for `user` to run, or
// none when it may: it must be of that kind, owned by `user` or by root, and writable by
// neither its group nor others, so that no other local user can have put or changed it.
std::optional<std::string> untrusted_entry_reason(std::uint32_t owner, std::uint32_t mode, std::uint32_t user,
                                                  EntryKind kind);

// Why a development Bridge candidate may not run, or none when it may: the rule above for
// the file (its link itself, never what a link points to) and for its folder.
std::optional<std::string> untrusted_candidate_reason(const FileStatus& file, const FileStatus& folder,
                                                      std::uint32_t user);

// The Bridge executable: the override alone when it is set; otherwise the packaged
// executable, then the newest-named packaged version folder, then development builds. A
// development build is taken only when `untrusted_candidate_reason` finds nothing against it.
Result<std::filesystem::path> find_bridge_executable(const BridgeSearch& search);

} // namespace norv
