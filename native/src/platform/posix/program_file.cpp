/*
 * Opens a program file once and keeps its descriptor, so the owner and mode come from fstat on
 * that same descriptor, not from the path. It also records whether the file starts with "#!".
 * Callers share it as a pointer to const, and the destructor closes the descriptor when the last
 * owner lets go.
 */
#include "platform/program_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

ProgramFile::ProgramFile(int handle, FileStatus status, bool script)
    : m_handle(handle), m_status(status), m_script(script) {}

ProgramFile::~ProgramFile() { ::close(m_handle); }

Result<std::shared_ptr<const ProgramFile>> ProgramFile::open(const std::filesystem::path& path) {
    // Without waiting, so that a FIFO at the path cannot hold the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // O_NOFOLLOW makes a symbolic link at the path fail here with an errno message.
    if (fd < 0) {
        return make_error(std::strerror(errno));
    }
    struct stat info {};
    // fstat on the descriptor, so the status belongs to the file actually opened.
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return make_error(std::strerror(error));
    }
    bool script = false;
    // Only regular files are read; a directory or FIFO is never treated as a script.
    if (S_ISREG(info.st_mode)) {
        char start[2] = {};
        ssize_t n;
        do {
            // pread at offset 0 leaves the descriptor's file offset untouched, so a later reader
            // still starts at the beginning.
            n = ::pread(fd, start, sizeof start, 0);
        } while (n < 0 && errno == EINTR);
        // A file shorter than two bytes, or a failed read, counts as not a script.
        script = n == sizeof start && start[0] == '#' && start[1] == '!';
    }
    const FileStatus status{static_cast<std::uint32_t>(info.st_uid),
                            static_cast<std::uint32_t>(info.st_mode)};
    // The constructor is private, so make_shared cannot reach it; `new` is used instead.
    return std::shared_ptr<const ProgramFile>(new ProgramFile(fd, status, script));
}

} // namespace norv
