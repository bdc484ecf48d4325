#include "platform/linux/libnotify_notifier.hpp"

#include "core/text.hpp"

#include <libnotify/notify.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace norv {

namespace {

constexpr const char* APP_NAME = "Norv";

struct Notice {
    std::string title;
    std::string body;
};

// A server that reads bodies as markup would swallow "<" and "&" of an alert's summary;
// for such a server the text is escaped so the user still reads it as it was sent. None
// when the server did not answer, so the question is asked again with the next notice.
std::optional<bool> server_reads_markup() {
    GList* caps = notify_get_server_caps();
    if (!caps) {
        return std::nullopt;
    }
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

struct LibnotifyNotifier::Worker {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Notice> waiting;
    bool stopping = false;
    bool finished = false;
    // Touched by the worker thread only.
    std::optional<bool> markup;

    void send(const Notice& notice) {
        if (!notify_is_initted() && !notify_init(APP_NAME)) {
            return;
        }
        // The server's capabilities do not change while it runs; asking once spares every
        // later notice a second round trip.
        if (!markup) {
            markup = server_reads_markup();
        }
        std::string text = notice.body;
        if (markup.value_or(false)) {
            gchar* escaped = g_markup_escape_text(notice.body.c_str(), -1);
            text = escaped;
            g_free(escaped);
        }
        NotifyNotification* notification =
            notify_notification_new(notice.title.c_str(), text.c_str(), nullptr);
        GError* error = nullptr;
        if (!notify_notification_show(notification, &error)) {
            // A server that went away may come back as another program with other
            // capabilities.
            markup.reset();
            g_clear_error(&error);
        }
        g_object_unref(notification);
    }

    void run() {
        std::unique_lock lock(mutex);
        while (true) {
            changed.wait(lock, [this] { return stopping || !waiting.empty(); });
            if (stopping) {
                break;
            }
            Notice notice = std::move(waiting.front());
            waiting.pop_front();
            lock.unlock();
            send(notice);
            lock.lock();
        }
        finished = true;
        changed.notify_all();
    }
};

LibnotifyNotifier::LibnotifyNotifier() : m_worker(std::make_shared<Worker>()) {
    notify_init(APP_NAME);
    // The thread holds its own share of the worker, so a thread still waiting on the server
    // at exit never reads freed memory.
    std::thread([worker = m_worker] { worker->run(); }).detach();
}

LibnotifyNotifier::~LibnotifyNotifier() {
    std::unique_lock lock(m_worker->mutex);
    m_worker->stopping = true;
    m_worker->changed.notify_all();
    const bool finished = m_worker->changed.wait_for(lock, std::chrono::milliseconds(EXIT_GRACE_MS),
                                                     [this] { return m_worker->finished; });
    lock.unlock();
    // A worker still inside a call to a stuck server keeps libnotify in use; the process
    // ends around it.
    if (finished && notify_is_initted()) {
        notify_uninit();
    }
}

Result<void> LibnotifyNotifier::show(const std::string& title, const std::string& body) {
    // Bounded before queuing, so the notices waiting for a stuck server hold little memory,
    // and with no NUL left to end the text where libnotify reads it.
    Notice notice{shown_text(title, NOTICE_TEXT_CAP), shown_text(body, NOTICE_TEXT_CAP)};
    std::lock_guard lock(m_worker->mutex);
    if (m_worker->waiting.size() >= MAX_WAITING) {
        return make_error("Failed to show notification: the notification service is not answering and " +
                          std::to_string(MAX_WAITING) + " notifications are already waiting");
    }
    m_worker->waiting.push_back(std::move(notice));
    m_worker->changed.notify_all();
    return ok();
}

} // namespace norv
