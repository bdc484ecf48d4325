#include "platform/linux/xdg_deep_link_registration.hpp"

#include "app_config.hpp"
#include "platform/bounded_file.hpp"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace norv {

namespace {

// The head of every entry this program writes, so that it can tell its own from one the user made.
constexpr const char* ENTRY_HEAD = "[Desktop Entry]\n"
                                   "Type=Application\n"
                                   "Name=Norv\n"
                                   "Comment=Opens Norv sign-in links\n";

// Quotes an Exec argument as desktop entries require, then escapes the backslashes that
// the entry's own string syntax would otherwise consume.
std::string quote_exec_argument(const std::string& argument) {
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '"';
    std::string escaped;
    for (char c : quoted) {
        escaped += c;
        if (c == '\\') {
            escaped += '\\';
        }
    }
    return escaped;
}

std::filesystem::path applications_dir() {
    const char* data_home = g_getenv("XDG_DATA_HOME");
    if (data_home && *data_home) {
        return std::filesystem::path(data_home) / "applications";
    }
    return std::filesystem::path(g_get_home_dir()) / ".local" / "share" / "applications";
}

std::string read_file(const std::filesystem::path& path) {
    auto file = read_bounded_file(path, DESKTOP_ENTRY_FILE_CAP);
    return file.read() ? std::move(file.text) : std::string();
}

bool is_default_handler() {
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(DEEP_LINK_SCHEME);
    if (!handler) {
        return false;
    }
    const char* id = g_app_info_get_id(handler);
    bool ours = id && std::string(id) == DEEP_LINK_DESKTOP_FILE;
    g_object_unref(handler);
    return ours;
}

Result<void> write_entry(const std::filesystem::path& path, const std::string& text) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    if (error) {
        return make_error("cannot create " + path.parent_path().string() + ": " + error.message());
    }
    // Written beside and renamed over, so a launch that reads it never sees half a file.
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            return make_error("cannot write " + temporary.string());
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        return make_error("cannot replace " + path.string() + ": " + error.message());
    }
    return ok();
}

// The entry of this name that the desktop finds in the system's data folders ($XDG_DATA_DIRS)
// when no user entry hides it, such as the one the package installs.
std::optional<std::filesystem::path> installed_entry() {
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir) {
        auto path = std::filesystem::path(*dir) / "applications" / DEEP_LINK_DESKTOP_FILE;
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            return path;
        }
    }
    return std::nullopt;
}

bool entry_starts(const std::filesystem::path& entry, const std::filesystem::path& executable) {
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(entry.c_str());
    if (!info) {
        return false;
    }
    const char* program = g_app_info_get_executable(G_APP_INFO(info));
    std::error_code error;
    bool same = program && std::filesystem::equivalent(program, executable, error) && !error;
    g_object_unref(info);
    return same;
}

Result<void> make_default_handler() {
    std::string mime_type = std::string("x-scheme-handler/") + DEEP_LINK_SCHEME;
    const char* argv[] = {"xdg-mime", "default", DEEP_LINK_DESKTOP_FILE, mime_type.c_str(), nullptr};
    GError* error = nullptr;
    int status = 0;
    if (!g_spawn_sync(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr,
                      nullptr, nullptr, &status, &error)) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error("cannot run xdg-mime: " + message);
    }
    if (!g_spawn_check_wait_status(status, &error)) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error("xdg-mime failed: " + message);
    }
    return ok();
}

} // namespace

std::string deep_link_desktop_entry(const std::string& executable) {
    return std::string(ENTRY_HEAD) + "Exec=" + quote_exec_argument(executable) +
           " %u\n"
           "Terminal=false\n"
           "NoDisplay=true\n"
           "MimeType=x-scheme-handler/" +
           DEEP_LINK_SCHEME + ";\n";
}

Result<void> register_deep_link_handler() {
    std::error_code error;
    auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return make_error("cannot find the executable: " + error.message());
    }
    const auto path = applications_dir() / DEEP_LINK_DESKTOP_FILE;
    // An installed entry that starts this executable already registers the scheme for every
    // user and puts Norv in the menu; a user entry of the same name would take its place and
    // hide Norv from the menu, so one this program wrote earlier is removed instead.
    if (auto installed = installed_entry(); installed && entry_starts(*installed, executable)) {
        if (read_file(path).starts_with(ENTRY_HEAD)) {
            std::filesystem::remove(path, error);
            if (error) {
                return make_error("cannot remove " + path.string() + ": " + error.message());
            }
        }
        return is_default_handler() ? ok() : make_default_handler();
    }
    const std::string entry = deep_link_desktop_entry(executable.string());
    bool changed = read_file(path) != entry;
    if (changed) {
        auto written = write_entry(path, entry);
        if (!written) {
            return written;
        }
    }
    if (changed || !is_default_handler()) {
        return make_default_handler();
    }
    return ok();
}

} // namespace norv
