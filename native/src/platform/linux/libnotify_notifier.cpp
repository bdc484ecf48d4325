#include "platform/linux/libnotify_notifier.hpp"

#include <libnotify/notify.h>

#include <cstring>
#include <string>

namespace norv {

namespace {

constexpr const char* APP_NAME = "Norv";

// A server that reads bodies as markup would swallow "<" and "&" of an alert's summary;
// for such a server the text is escaped so the user still reads it as it was sent.
bool server_reads_markup() {
    GList* caps = notify_get_server_caps();
    bool markup = false;
    for (GList* item = caps; item; item = item->next) {
        if (std::strcmp(static_cast<const char*>(item->data), "body-markup") == 0) {
            markup = true;
        }
    }
    g_list_free_full(caps, g_free);
    return markup;
}

} // namespace

LibnotifyNotifier::LibnotifyNotifier() { notify_init(APP_NAME); }

LibnotifyNotifier::~LibnotifyNotifier() {
    if (notify_is_initted()) {
        notify_uninit();
    }
}

Result<void> LibnotifyNotifier::show(const std::string& title, const std::string& body) {
    // libnotify keeps one shared connection; calls from the runtime's threads take turns.
    std::lock_guard lock(m_mutex);
    if (!notify_is_initted() && !notify_init(APP_NAME)) {
        return make_error("Failed to show notification: libnotify could not start");
    }
    std::string text = body;
    if (server_reads_markup()) {
        gchar* escaped = g_markup_escape_text(body.c_str(), -1);
        text = escaped;
        g_free(escaped);
    }
    NotifyNotification* notification = notify_notification_new(title.c_str(), text.c_str(), nullptr);
    GError* error = nullptr;
    gboolean shown = notify_notification_show(notification, &error);
    g_object_unref(notification);
    if (!shown) {
        std::string message = error ? error->message : "unknown error";
        g_clear_error(&error);
        return make_error("Failed to show notification: " + message);
    }
    return ok();
}

} // namespace norv
