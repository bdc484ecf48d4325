/*
 * Answers environment and folder queries from the running process on Linux. Variables come from
 * getenv and the environ array. The profile comes from HOME or the password database, and the
 * executable's folder from /proc/self/exe. Config, data and download folders come from GLib's XDG
 * lookups. resource_dir and download_dir fall back on executable_dir and profile_dir.
 */
#include "platform/linux/posix_system.hpp"

#include "app_config.hpp"

#include <glib.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

extern char** environ;

namespace norv {

std::optional<std::string> PosixEnvironment::get(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    // A value that is not UTF-8 is reported as absent, like an unset one.
    if (!value || !g_utf8_validate(value, -1, nullptr)) {
        return std::nullopt;
    }
    return std::string(value);
}

std::map<std::string, std::string> PosixEnvironment::snapshot() const {
    std::map<std::string, std::string> out;
    // Entries without '=' are skipped, and for a repeated name the first is kept, since emplace
    // never overwrites.
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string text = *entry;
        auto eq = text.find('=');
        if (eq != std::string::npos) {
            out.emplace(text.substr(0, eq), text.substr(eq + 1));
        }
    }
    return out;
}

std::optional<std::string> XdgPaths::profile_dir() const {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::string(home);
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && *entry->pw_dir) {
        return std::string(entry->pw_dir);
    }
    return std::nullopt;
}

std::string XdgPaths::executable_dir() const {
    char buffer[PATH_MAX];
    // readlink writes no terminator, so one byte is kept for it; on failure "." is used.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return ".";
    }
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

std::string XdgPaths::resource_dir() const {
    const std::filesystem::path exe_dir = executable_dir();
    // For example, an executable in /usr/bin gives /usr/lib/norv.
    const auto installed = exe_dir.parent_path() / "lib" / "norv";
    if (std::filesystem::is_directory(installed)) {
        return installed.string();
    }
    return exe_dir.string();
}

std::string XdgPaths::app_config_dir() const {
    return (std::filesystem::path(g_get_user_config_dir()) / APP_IDENTIFIER).string();
}

std::string XdgPaths::app_data_dir() const {
    return (std::filesystem::path(g_get_user_data_dir()) / APP_IDENTIFIER).string();
}

std::string XdgPaths::download_dir() const {
    if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); dir && *dir) {
        return dir;
    }
    return (std::filesystem::path(profile_dir().value_or(".")) / "Downloads").string();
}

} // namespace norv
