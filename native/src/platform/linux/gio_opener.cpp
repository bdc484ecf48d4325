/*
 * Opens a URL with the desktop's default handler through GIO and returns GIO's error message on
 * failure; a local path is first turned into a file URI and then opened the same way.
 */
#include "platform/linux/gio_opener.hpp"

#include <gio/gio.h>

namespace norv {

Result<void> GioOpener::open_url(const std::string& url) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error(message);
    }
    return ok();
}

Result<void> GioOpener::open_path(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    auto result = open_url(uri);
    g_free(uri);
    g_object_unref(file);
    return result;
}

} // namespace norv
