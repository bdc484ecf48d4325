#include "commands/command_bodies.hpp"
#include "commands/diagnostics_log.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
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

Result<OrderedJson> append_diagnostics_log(App& app, const std::string& text) {
    auto result = append_line(corvane_logs_dir(app.platform().paths), "diagnostics.log", text);
    if (!result) {
        return make_error(result.error());
    }
    return OrderedJson(nullptr);
}

} // namespace norv
