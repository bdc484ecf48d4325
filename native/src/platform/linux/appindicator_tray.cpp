/*
 * Shows one tray icon as an AppIndicator. create makes a private folder under the user's runtime
 * folder, writes the icon there as a numbered PNG, builds a GTK menu whose items call the shared
 * handler with their id, and marks the indicator active. set_icon, set_tooltip and set_menu act
 * only on the id given at creation. Destroying the Item drops the indicator and removes the folder
 * with its files.
 */
#include "platform/linux/appindicator_tray.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <glib/gstdio.h>

namespace norv {

namespace {

namespace fs = std::filesystem;

// Owned by a menu item's signal connection and deleted by free_click_target when that connection
// is released; handler points at the Item's heap-held handler.
struct ClickTarget {
    TrayMenuHandler* handler;
    std::string item_id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
    auto* target = static_cast<ClickTarget*>(data);
    // An empty handler, when no on_menu_event was given, makes clicks do nothing.
    if (*target->handler) {
        (*target->handler)(target->item_id);
    }
}

void free_click_target(gpointer data, GClosure*) { delete static_cast<ClickTarget*>(data); }

// Writes the pixels as a PNG file for the indicator to load by name.
Result<void> write_png(const RgbaImage& icon, const fs::path& path) {
    // The buffer must hold exactly width × height × 4 bytes (for example, 16×16 needs 1024), so
    // the pixbuf below reads only what the image holds.
    if (icon.width == 0 || icon.height == 0 ||
        icon.rgba.size() != std::size_t(icon.width) * icon.height * 4) {
        return make_error("Failed to set tray icon: the image is not " + std::to_string(icon.width) + "x" +
                          std::to_string(icon.height) + " RGBA pixels");
    }
    // The pixbuf borrows the image's bytes with no destroy function, so it is unreferenced right
    // after saving, while icon is still alive.
    GdkPixbuf* pixbuf =
        gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, int(icon.width),
                                 int(icon.height), int(icon.width * 4), nullptr, nullptr);
    GError* error = nullptr;
    gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), "png", &error, nullptr);
    g_object_unref(pixbuf);
    if (!saved) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error("Failed to set tray icon: " + message);
    }
    return ok();
}

} // namespace

struct AppIndicatorTray::Item {
    std::string id;
    AppIndicator* indicator = nullptr;
    std::string folder;
    std::string icon_name;
    std::string tooltip;
    unsigned icon_serial = 0;
    // Heap-held so the menu items' click targets keep a stable address.
    std::unique_ptr<TrayMenuHandler> handler;

    // This also runs when create fails midway, so a half-made item still drops its indicator and
    // folder.
    ~Item() {
        if (indicator) {
            g_object_unref(indicator);
        }
        if (!folder.empty()) {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    }

    // Each icon gets a new name: hosts cache icons by name and would not reload a file
    // replaced under the same one. The icon is named by its absolute path rather than
    // through an icon theme path: the library's fallback for a desktop without a tray host
    // reads past the end of an array when a theme path is set.
    Result<void> put_icon(const RgbaImage& icon) {
        // icon_serial counts up from 1, so the files are norv-tray-1.png, norv-tray-2.png and so
        // on.
        std::string path =
            (fs::path(folder) / ("norv-tray-" + std::to_string(++icon_serial) + ".png")).string();
        auto written = write_png(icon, path);
        if (!written) {
            return written;
        }
        app_indicator_set_icon_full(indicator, path.c_str(), tooltip.c_str());
        // The previous file is removed only after the indicator points at the new one.
        if (!icon_name.empty()) {
            std::error_code ec;
            fs::remove(icon_name, ec);
        }
        icon_name = std::move(path);
        return ok();
    }

    void put_menu(const TrayMenu& menu) {
        GtkWidget* gtk_menu = gtk_menu_new();
        for (const auto& entry : menu.items) {
            GtkWidget* widget = nullptr;
            // An entry with an empty id becomes a separator and gets no handler.
            if (entry.id.empty()) {
                widget = gtk_separator_menu_item_new();
            } else {
                widget = gtk_menu_item_new_with_label(entry.text.c_str());
                gtk_widget_set_sensitive(widget, entry.enabled);
                // Each item gets its own ClickTarget carrying its id; free_click_target deletes it
                // when the connection goes.
                g_signal_connect_data(widget, "activate", G_CALLBACK(on_item_activate),
                                      new ClickTarget{handler.get(), entry.id}, free_click_target,
                                      GConnectFlags(0));
            }
            gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu), widget);
        }
        gtk_widget_show_all(gtk_menu);
        // The indicator takes its own reference and drops the previous menu.
        app_indicator_set_menu(indicator, GTK_MENU(gtk_menu));
    }
};

AppIndicatorTray::AppIndicatorTray() = default;
AppIndicatorTray::~AppIndicatorTray() = default;

Result<void> AppIndicatorTray::create(TrayIconSetup setup) {
    if (m_item) {
        return make_error("Failed to create tray icon: one already exists");
    }
    auto item = std::make_unique<Item>();
    item->id = setup.id;
    item->tooltip = setup.tooltip;
    item->handler = std::make_unique<TrayMenuHandler>(std::move(setup.on_menu_event));

    // g_mkdtemp_full replaces the XXXXXX in place, so pattern then names the created folder, which
    // only the user can open (0700).
    std::string pattern = (fs::path(g_get_user_runtime_dir()) / "norv-tray-XXXXXX").string();
    if (!g_mkdtemp_full(pattern.data(), 0700)) {
        return make_error("Failed to create tray icon: " + std::string(std::strerror(errno)));
    }
    item->folder = pattern;

    // The icon name is empty here; put_icon sets the real one next.
    item->indicator = app_indicator_new(setup.id.c_str(), "", APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
    if (!item->indicator) {
        return make_error("Failed to create tray icon: the indicator could not be made");
    }
    // On any failure m_item stays empty, so create may be tried again.
    auto icon = item->put_icon(setup.icon);
    if (!icon) {
        return icon;
    }
    app_indicator_set_title(item->indicator, setup.tooltip.c_str());
    item->put_menu(setup.menu);
    app_indicator_set_status(item->indicator, APP_INDICATOR_STATUS_ACTIVE);
    // m_item is set only once every step has succeeded; exists and every setter depend on it.
    m_item = std::move(item);
    return ok();
}

bool AppIndicatorTray::exists(const std::string& id) const { return m_item && m_item->id == id; }

Result<void> AppIndicatorTray::set_icon(const std::string& id, const RgbaImage& icon) {
    if (!exists(id)) {
        return make_error("Failed to set tray icon: no tray icon " + id);
    }
    return m_item->put_icon(icon);
}

Result<void> AppIndicatorTray::set_tooltip(const std::string& id, const std::string& tooltip) {
    if (!exists(id)) {
        return make_error("Failed to set tray tooltip: no tray icon " + id);
    }
    m_item->tooltip = tooltip;
    app_indicator_set_title(m_item->indicator, tooltip.c_str());
    // The icon is set again from its current file so that its description follows the new tooltip.
    app_indicator_set_icon_full(m_item->indicator, m_item->icon_name.c_str(), tooltip.c_str());
    return ok();
}

Result<void> AppIndicatorTray::set_menu(const std::string& id, const TrayMenu& menu) {
    if (!exists(id)) {
        return make_error("Failed to set tray menu: no tray icon " + id);
    }
    m_item->put_menu(menu);
    return ok();
}

// Returns a static empty string when no item exists, so the returned reference stays valid.
const std::string& AppIndicatorTray::icon_folder() const {
    static const std::string none;
    return m_item ? m_item->folder : none;
}

} // namespace norv
