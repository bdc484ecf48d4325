/*
 * POSIX file helpers for appending with options, creating a file exclusively, reading file status
 * and link targets, and making a per-user directory. Failures of open and write become a FileError
 * that carries the stage, the system's message and whether the cause was EEXIST; directory
 * creation reports a std::error_code instead. Each helper opens and closes its own descriptor, so
 * no state is shared between calls.
 */
#include "platform/file_io.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

FileError system_error(FileStage stage) {
    // errno is read once, before anything else runs, so the message and the already-exists flag
    // describe the same failure.
    const int error = errno;
    return FileError{stage, std::strerror(error), error == EEXIST};
}

} // namespace

Result<void, FileError> append_to_file(const std::filesystem::path& path, std::string_view data,
                                       const AppendOptions& options) {
    // O_APPEND puts every write at the current end even while other processes append; O_CREAT
    // makes a missing file with `options.mode`, reduced by the umask; O_CLOEXEC keeps the
    // descriptor out of spawned children.
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC;
    if (options.refuse_links) {
        // With O_NOFOLLOW the open fails when the last path component is a symbolic link, instead
        // of writing through it.
        flags |= O_NOFOLLOW;
    }
    if (options.no_wait) {
        // A FIFO with no reader then makes a write-only open fail at once rather than block.
        flags |= O_NONBLOCK;
    }
    const int fd = ::open(path.c_str(), flags, static_cast<mode_t>(options.mode));
    if (fd < 0) {
        return system_error(FileStage::Open);
    }
    // The mode given to open applies only when the file is created and is reduced by the umask;
    // fchmod sets it exactly, also on a file that already existed.
    if (options.enforce_mode) {
        // Best effort: a file of another owner cannot be changed, and the append still counts.
        (void)::fchmod(fd, static_cast<mode_t>(options.mode));
    }
    std::size_t written = 0;
    Result<void, FileError> outcome;
    // write may take fewer bytes than asked, so the loop resumes at `written`; an interrupted call
    // is retried. Empty `data` skips the loop, and the file is still created.
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            outcome = system_error(FileStage::Write);
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return outcome;
}

Result<void, FileError> create_new_file(const std::filesystem::path& path) {
    // O_EXCL with O_CREAT fails with EEXIST when anything, a link included, already exists at the
    // path, which sets the already-exists flag. The file is left empty, mode 0644 less the umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return system_error(FileStage::Open);
    }
    ::close(fd);
    return {};
}

std::optional<std::uintmax_t> regular_file_size(const std::filesystem::path& path) {
    struct stat info {};
    // stat follows links, so a link to a regular file counts; a missing path, a directory or a
    // FIFO gives no size.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    return static_cast<std::uintmax_t>(info.st_size);
}

std::optional<FileStatus> file_status(const std::filesystem::path& path, bool follow_links) {
    struct stat info {};
    // lstat describes a link itself rather than what it points to.
    const int failed = follow_links ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    if (failed != 0) {
        return std::nullopt;
    }
    return FileStatus{static_cast<std::uint32_t>(info.st_uid), static_cast<std::uint32_t>(info.st_mode)};
}

std::optional<std::filesystem::path> read_link(const std::filesystem::path& path) {
    std::error_code ec;
    // The error_code overload does not throw; a path that is missing or is not a link gives
    // nullopt.
    auto target = std::filesystem::read_symlink(path, ec);
    if (ec) {
        return std::nullopt;
    }
    return target;
}

std::uint32_t current_user_id() { return static_cast<std::uint32_t>(::geteuid()); }

// Parents are created with default permissions, the directory itself with 0700; an existing
// directory is accepted and then checked.
std::error_code create_private_dir(const std::filesystem::path& dir) {
    std::error_code ec;
    if (dir.has_parent_path()) {
        std::filesystem::create_directories(dir.parent_path(), ec);
        if (ec) {
            return ec;
        }
    }
    // EEXIST is tolerated because the folder may already be there; the lstat below decides whether
    // what is there is usable.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::error_code(errno, std::generic_category());
    }
    struct stat info {};
    // lstat so a link at `dir` is seen as a link, not as the folder it leads to.
    if (::lstat(dir.c_str(), &info) != 0) {
        return std::error_code(errno, std::generic_category());
    }
    if (S_ISLNK(info.st_mode)) {
        // A link the user put there leads where they chose; that folder is theirs to set.
        struct stat target {};
        // stat follows the link: it is accepted only if it resolves to a directory, so a dangling
        // link or a link to a file gives not_a_directory.
        return ::stat(dir.c_str(), &target) == 0 && S_ISDIR(target.st_mode)
                   ? std::error_code()
                   : std::make_error_code(std::errc::not_a_directory);
    }
    // For example a regular file already sitting at the path.
    if (!S_ISDIR(info.st_mode)) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    // A folder made looser by an earlier version is tightened; a failure to do so leaves the
    // folder usable, so it is not an error.
    if (info.st_uid == ::geteuid() && (info.st_mode & 0077) != 0) {
        (void)::chmod(dir.c_str(), 0700);
    }
    return {};
}

} // namespace norv
