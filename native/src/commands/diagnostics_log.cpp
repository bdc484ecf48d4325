#include "commands/diagnostics_log.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace norv {

std::filesystem::path corvane_dir(const Paths* paths) {
    std::filesystem::path profile = ".";
    if (paths) {
        if (auto dir = paths->profile_dir()) {
            profile = *dir;
        }
    }
    return profile / ".corvane";
}

std::filesystem::path corvane_logs_dir(const Paths* paths) { return corvane_dir(paths) / "logs"; }

Result<void> append_line(const std::filesystem::path& dir, const std::string& file_name, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        return make_error("Cannot create log dir: " + ec.message());
    }
    const auto path = dir / file_name;
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return make_error("Cannot open diagnostics log: " + std::string(std::strerror(errno)));
    }
    std::string data = text + "\n";
    std::size_t written = 0;
    Result<void> outcome;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            outcome = make_error("Cannot write diagnostics log: " + std::string(std::strerror(errno)));
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return outcome;
}

namespace {

constexpr const char* DIAGNOSTICS_FILE = "diagnostics.log";

// The length of the longest prefix of `text` of at most `limit` bytes that does not end
// inside a UTF-8 sequence.
std::size_t utf8_prefix(std::string_view text, std::size_t limit) {
    if (limit >= text.size()) {
        return text.size();
    }
    std::size_t end = limit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return end;
}

Result<void> write_all(int fd, std::string_view data) {
    std::size_t written = 0;
    while (written < data.size()) {
        ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return make_error("Cannot write diagnostics log: " + std::string(std::strerror(errno)));
        }
        written += static_cast<std::size_t>(n);
    }
    return ok();
}

} // namespace

std::string diagnostics_entry(std::string_view text) {
    std::string escaped;
    escaped.reserve(std::min(text.size(), DIAGNOSTICS_ENTRY_CAP) + 16);
    std::size_t taken = 0;
    for (; taken < text.size() && escaped.size() < DIAGNOSTICS_ENTRY_CAP; ++taken) {
        const char c = text[taken];
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else {
            escaped += c;
        }
    }
    if (taken == text.size() && escaped.size() <= DIAGNOSTICS_ENTRY_CAP) {
        return escaped;
    }
    const std::string marker = " [cut: " + std::to_string(text.size()) + " bytes in all]";
    escaped.resize(utf8_prefix(escaped, DIAGNOSTICS_ENTRY_CAP - marker.size()));
    return escaped + marker;
}

Result<void> append_diagnostics_entry(const std::filesystem::path& dir, std::string_view text, std::size_t rotate_at) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        return make_error("Cannot create log dir: " + ec.message());
    }
    const auto path = dir / DIAGNOSTICS_FILE;
    const std::string line = diagnostics_entry(text) + "\n";
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uintmax_t>(info.st_size) + line.size() > rotate_at) {
        auto previous = path;
        previous += ".1";
        std::filesystem::rename(path, previous, ec);
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        return make_error("Cannot open diagnostics log: " + std::string(std::strerror(errno)));
    }
    auto outcome = write_all(fd, line);
    ::close(fd);
    return outcome;
}

void log_diagnostics(App& app, std::string text) {
    Paths* paths = app.platform().paths;
    app.spawn_ordered(OrderedQueue::DiagnosticsLog, [paths, text = std::move(text)] {
        (void)append_diagnostics_entry(corvane_logs_dir(paths), text);
    });
}

Result<OrderedJson> append_diagnostics_log(App& app, const std::string& text) {
    auto result = append_diagnostics_entry(corvane_logs_dir(app.platform().paths), text);
    if (!result) {
        return make_error(result.error());
    }
    return OrderedJson(nullptr);
}

} // namespace norv
