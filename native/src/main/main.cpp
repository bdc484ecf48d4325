// The program's entry: the only place that chooses the platform adapters.

#include "main/startup.hpp"
#include "platform/linux/appindicator_tray.hpp"
#include "platform/linux/curl_http_client.hpp"
#include "platform/linux/gtk_shell.hpp"
#include "platform/linux/libnotify_notifier.hpp"
#include "platform/linux/libsecret_store.hpp"
#include "platform/linux/posix_process.hpp"
#include "platform/linux/xdg_deep_link_registration.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstring>

extern "C" const unsigned char norv_window_icon_png[];
extern "C" const std::size_t norv_window_icon_png_size;

namespace {

// The window icon the executable carries, decoded to straight RGBA.
std::optional<norv::RgbaImage> load_window_icon() {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) {
        return std::nullopt;
    }
    std::optional<norv::RgbaImage> image;
    if (gdk_pixbuf_loader_write(loader, norv_window_icon_png, norv_window_icon_png_size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
        GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader);
        if (pixbuf && gdk_pixbuf_get_has_alpha(pixbuf) && gdk_pixbuf_get_n_channels(pixbuf) == 4 &&
            gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
            norv::RgbaImage rgba;
            rgba.width = static_cast<std::uint32_t>(gdk_pixbuf_get_width(pixbuf));
            rgba.height = static_cast<std::uint32_t>(gdk_pixbuf_get_height(pixbuf));
            const int stride = gdk_pixbuf_get_rowstride(pixbuf);
            const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
            for (std::uint32_t row = 0; row < rgba.height; ++row) {
                const guchar* line = pixels + std::size_t(row) * std::size_t(stride);
                rgba.rgba.insert(rgba.rgba.end(), line, line + rgba.width * 4);
            }
            image = std::move(rgba);
        }
    } else {
        gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    norv::LinuxShellOptions options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            options.automation = true;
        }
        options.args.emplace_back(argv[i]);
    }
    // Sign-in links reach this executable only while it is the scheme's handler. Only the
    // running instance registers it: launches that hand over would race on the same files.
    options.on_elected = [] { (void)norv::register_deep_link_handler(); };
    // Declared before the shell, so they outlive the tasks its application still runs.
    norv::AppIndicatorTray tray;
    norv::LibnotifyNotifier notifier;
    norv::LibsecretStore credentials;
    norv::PosixProcessSpawner processes;
    norv::CurlHttpClient http;
    norv::LinuxShell shell(std::move(options));
    shell.tray = &tray;
    shell.notifier = &notifier;
    shell.credentials = &credentials;
    shell.processes = &processes;
    shell.http = &http;
    return norv::run_norv(shell, norv::packed_assets(), load_window_icon);
}
