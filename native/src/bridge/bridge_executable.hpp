#pragma once

#include "core/result.hpp"
#include "platform/file_io.hpp"
#include "platform/process.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

// What an entry on the way to a program must be to be trusted.
enum class EntryKind { File, Folder, Link };

// Why an entry of `kind` with this owner and mode may not lead to a program for `user` to
// run, or none when it may: it must be of that kind and owned by `user` or by root. A file
// must also be writable by neither its group nor others, and so must a folder unless it is
// sticky, as then no one else may rename or remove what the user or root owns inside it. A
// link's own mode counts for nothing.
std::optional<std::string> untrusted_entry_reason(std::uint32_t owner, std::uint32_t mode, std::uint32_t user,
                                                  EntryKind kind);

// A Bridge executable that was found.
struct BridgeExecutable {
    std::filesystem::path path;
    // A development build, held open since it was checked, so that it and nothing put at its
    // path since is what starts; none for the override and the packaged executables.
    std::shared_ptr<const ProgramFile> file;
};

// The Bridge executable: the override alone when it is set; otherwise the packaged
// executable, then the newest-named packaged version folder, then development builds. A
// development build is taken only when its whole path, links resolved, passes
// `untrusted_entry_reason` from the root down (each link, each folder, the file as opened);
// its path is then the resolved one.
Result<BridgeExecutable> find_bridge_executable(const BridgeSearch& search);

} // namespace norv
