#pragma once

#include "core/result.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace norv {

// Where a file operation failed, so callers can phrase the failure in their own words.
enum class FileStage { Open, Write };

struct FileError {
    FileStage stage = FileStage::Open;
    // The system's text for the failure.
    std::string text;
    // The path already existed (only for create_new_file).
    bool exists = false;
};

struct AppendOptions {
    // Permission bits of a file the append creates.
    unsigned mode = 0644;
    // Refuses a symbolic link at the path instead of writing where it points.
    bool refuse_links = false;
    // Opens without waiting, so a FIFO at the path cannot hold the caller.
    bool no_wait = false;
    // Also sets `mode` on a file that already existed, where the owner may, so a file
    // created looser by an earlier version is tightened at its next append.
    bool enforce_mode = false;
};

// Appends all of `data` to the file at `path`, creating it when missing. Never truncates.
Result<void, FileError> append_to_file(const std::filesystem::path& path, std::string_view data,
                                       const AppendOptions& options = {});

// Creates an empty file at `path`, readable by all and writable by its owner. Fails on any
// existing entry, a dangling link included, so nothing is ever replaced.
Result<void, FileError> create_new_file(const std::filesystem::path& path);

// Creates the folder `dir` (and its missing parents, with the usual mode) readable by its
// owner only, and tightens an existing folder of the owner's that others may read, as an
// earlier version left it. A symbolic link to a folder is followed and left as it is.
// Fails when `dir` cannot be created or is not a folder.
std::error_code create_private_dir(const std::filesystem::path& dir);

// The size of the regular file at `path`; none for anything else or nothing.
std::optional<std::uintmax_t> regular_file_size(const std::filesystem::path& path);

// Who owns an entry of the file system and what it allows: the owner's user id and the
// mode as the system reports it (the file type bits above the permission bits).
struct FileStatus {
    std::uint32_t owner = 0;
    std::uint32_t mode = 0;
};

// The status of what `path` names: of a symbolic link itself unless `follow_links`; none
// when it cannot be read.
std::optional<FileStatus> file_status(const std::filesystem::path& path, bool follow_links);

// What the symbolic link at `path` holds, as written in it; none when `path` is no link or
// cannot be read.
std::optional<std::filesystem::path> read_link(const std::filesystem::path& path);

// The user id this process runs as.
std::uint32_t current_user_id();

} // namespace norv
