#pragma once

#include "core/json.hpp"
#include "health/health_monitor.hpp"
#include "platform/http_client.hpp"
#include "platform/notifier.hpp"
#include "platform/process.hpp"
#include "platform/tray.hpp"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace norv::testing {

// The icon folder the program ships, found from this file's place in the source tree.
inline std::filesystem::path shipped_icons_dir() {
    return (std::filesystem::path(__FILE__).parent_path() / ".." / ".." / ".." / "config" / "icons")
        .lexically_normal();
}

// An HTTP client that answers from a script per URL; a URL with no answer left fails
// like an unreachable server.
class HttpByUrl : public HttpClient {
public:
    // `cut` answers as a client that kept only the start of a longer body.
    void answer(const std::string& url, int status, std::string body, bool cut = false) {
        std::lock_guard lock(m_mutex);
        m_script[url].push_back(HttpResponse{status, "", {}, std::move(body), cut});
    }
    void answer_json(const std::string& url, const Json& body) { answer(url, 200, body.dump()); }

    Result<HttpResponse> send(const HttpRequest& request) override {
        std::lock_guard lock(m_mutex);
        requests.push_back(request);
        if (on_send) {
            on_send();
        }
        auto& queue = m_script[request.url];
        if (queue.empty()) {
            return make_error("Connection refused");
        }
        HttpResponse scripted = std::move(queue.front());
        queue.pop_front();
        if (scripted.body_cut) {
            return scripted;
        }
        // The body arrives in pieces, kept as a real client keeps it.
        HttpResponse response = scripted;
        response.body.clear();
        BodyKeeper keeper(request);
        const std::string_view body = scripted.body;
        for (std::size_t at = 0; at < body.size(); at += PIECE_BYTES) {
            if (!keeper.take(body.substr(at, PIECE_BYTES), response)) {
                break;
            }
        }
        if (keeper.over_cap()) {
            return make_error(body_over_cap_text(request.max_body_bytes));
        }
        return response;
    }

    std::vector<HttpRequest> requests;
    std::function<void()> on_send;

private:
    static constexpr std::size_t PIECE_BYTES = 16 * 1024;
    std::mutex m_mutex;
    std::map<std::string, std::deque<HttpResponse>> m_script;
};

struct ShownNotification {
    std::string title;
    std::string body;
};

class FakeNotifier : public Notifier {
public:
    Result<void> show(const std::string& title, const std::string& body) override {
        // A busy notification service takes its time over each call.
        std::this_thread::sleep_for(delay);
        std::lock_guard lock(m_mutex);
        shown.push_back({title, body});
        m_changed.notify_all();
        if (fail) {
            return make_error("the notification service is gone");
        }
        return ok();
    }
    // Waits until `count` notifications were shown (they may be shown off the caller's
    // thread); false when that takes longer than `limit`.
    bool wait_for(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return shown.size() >= count; });
    }
    std::vector<ShownNotification> shown;
    bool fail = false;
    std::chrono::milliseconds delay{0};

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

// A tray that keeps what it was given and counts redraws of the icon.
class FakeTray : public Tray {
public:
    Result<void> create(TrayIconSetup setup) override {
        created = true;
        id = setup.id;
        icon = setup.icon;
        menu = setup.menu;
        tooltip = setup.tooltip;
        handler = setup.on_menu_event;
        return ok();
    }
    bool exists(const std::string& wanted) const override { return created && wanted == id; }
    Result<void> set_icon(const std::string&, const RgbaImage& image) override {
        icon = image;
        ++icon_sets;
        return ok();
    }
    Result<void> set_tooltip(const std::string&, const std::string& text) override {
        tooltip = text;
        return ok();
    }
    Result<void> set_menu(const std::string&, const TrayMenu& new_menu) override {
        menu = new_menu;
        return ok();
    }

    std::vector<std::string> labels() const {
        std::vector<std::string> out;
        for (const auto& item : menu.items) {
            out.push_back(item.text);
        }
        return out;
    }

    bool created = false;
    std::string id;
    RgbaImage icon;
    TrayMenu menu;
    std::string tooltip;
    TrayMenuHandler handler;
    int icon_sets = 0;
};

// Holds delayed tasks until the test fires them, and notes each delay asked for.
class ManualRunner : public DelayedRunner {
public:
    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        delays.push_back(delay);
        pending.push_back(std::move(task));
    }
    // Fires the oldest pending task; answers false when none is waiting.
    bool fire() {
        if (pending.empty()) {
            return false;
        }
        auto task = std::move(pending.front());
        pending.pop_front();
        task();
        return true;
    }
    std::vector<std::chrono::milliseconds> delays;
    std::deque<std::function<void()>> pending;
};

} // namespace norv::testing
