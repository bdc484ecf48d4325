/*
 * Reads a whole file into memory only when it is a regular file no larger than a given cap. Each
 * outcome is sorted into Missing, Refused, Failed or Read, with a message naming the path. The
 * descriptor wrapper closes the file on every return. The open does not block, fstat checks the
 * type and size, and reading fills a buffer sized from that check, then probes past it in case the
 * file grew.
 */
#include "platform/bounded_file.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

FileRead outcome(FileReadStatus status, std::string text) { return FileRead{status, std::move(text)}; }

std::string size_text(std::size_t bytes) {
    // Whole mebibytes print as MiB and anything else as bytes: 1048576 gives "1 MiB", 1048577
    // gives "1048577 bytes".
    if (bytes >= (std::size_t(1) << 20) && bytes % (std::size_t(1) << 20) == 0) {
        return std::to_string(bytes >> 20) + " MiB";
    }
    return std::to_string(bytes) + " bytes";
}

} // namespace

FileRead read_bounded_file(const std::filesystem::path& path, std::size_t cap) {
    const std::string name = path.string();
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR) {
            return outcome(FileReadStatus::Missing, name + " does not exist");
        }
        // Opening a FIFO for writing only without a reader, or a socket, fails here.
        if (error == ENXIO || error == EOPNOTSUPP) {
            return outcome(FileReadStatus::Refused, name + " is not a regular file");
        }
        return outcome(FileReadStatus::Failed, "cannot open " + name + ": " + std::strerror(error));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        return outcome(FileReadStatus::Failed, "cannot read " + name + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return outcome(FileReadStatus::Refused, name + " is not a regular file");
    }
    const std::string over_cap = name + " is larger than its limit of " + size_text(cap);
    // A file already over the cap is refused before any memory is reserved for it.
    if (static_cast<std::uintmax_t>(info.st_size) > cap) {
        return outcome(FileReadStatus::Refused, over_cap);
    }
    std::string text;
    text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t filled = 0;
    // The file may grow while it is read: one byte past the cap is enough to refuse it.
    char probe[4096];
    for (;;) {
        // The presized buffer is filled first. After that, bytes land in probe and are appended
        // only while the total stays within the cap.
        char* into = filled < text.size() ? text.data() + filled : probe;
        const std::size_t room = filled < text.size() ? text.size() - filled : sizeof probe;
        const ssize_t got = ::read(fd.get(), into, room);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return outcome(FileReadStatus::Failed, "cannot read " + name + ": " + std::strerror(errno));
        }
        if (got == 0) {
            break;
        }
        if (into == probe) {
            if (text.size() + std::size_t(got) > cap) {
                return outcome(FileReadStatus::Refused, over_cap);
            }
            text.append(probe, std::size_t(got));
        }
        filled += std::size_t(got);
    }
    // Shrinks the text to what was actually read, in case the file got shorter after fstat.
    text.resize(filled);
    return outcome(FileReadStatus::Read, std::move(text));
}

} // namespace norv
