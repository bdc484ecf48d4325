/*
 * Declares the headless fakes: each class implements one platform interface in memory and exposes
 * the state a test sets or reads as public fields. Fixture owns one of each and lends them to the
 * code under test through platform(). The loop, events, environment and clock guard their state
 * with a mutex.
 */
#pragma once

#include "platform/platform.hpp"
#include "shell/shell.hpp"

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace norv::headless {

// The event loop as a queue the test drains.
class Loop : public UiLoop {
public:
    void post(std::function<void()> task) override;
    void exit(int code) override;
    // Runs queued tasks, including those they queue, until none is left.
    std::size_t run_pending();
    std::optional<int> exit_code() const;

private:
    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_tasks;
    // Empty until exit is called.
    std::optional<int> m_exit_code;
};

class FakeWindow : public Window {
public:
    explicit FakeWindow(std::string label = "main") : m_label(std::move(label)) {}
    const std::string& label() const override { return m_label; }
    int web_view_count() const override { return web_views; }
    Result<void> show() override;
    Result<void> hide() override;
    Result<void> set_focus() override;
    bool is_visible() const override { return visible; }
    std::string title() const override { return "Norv by Corvane Health"; }
    Result<void> minimize() override;
    Result<void> toggle_maximize() override;
    bool is_maximized() const override { return maximized; }
    Result<void> start_dragging() override;
    Result<void> request_close() override;

    // A new window counts as shown.
    bool visible = true;
    bool focused = false;
    bool maximized = false;
    bool minimized = false;
    int web_views = 1;
    // Each flag makes its method fail without changing state; the call is still logged.
    bool fail_show = false;
    bool fail_hide = false;
    bool fail_focus = false;
    // Method names in call order, failed calls included.
    std::vector<std::string> calls;
    // Run by request_close with this window; empty means closing does nothing.
    std::function<void(FakeWindow&)> on_close_request;

private:
    std::string m_label;
};

class Windows : public WindowHost {
public:
    Window* find_window(const std::string& label) override;
    // Owned windows; the fixture adds "main".
    std::vector<std::unique_ptr<FakeWindow>> windows;
};

struct EmittedEvent {
    std::string event;
    OrderedJson payload;
};

class Events : public EventSink {
public:
    void emit(const std::string& event, const OrderedJson& payload) override;
    std::vector<EmittedEvent> emitted() const;

private:
    mutable std::mutex m_mutex;
    std::vector<EmittedEvent> m_emitted;
};

class Environment : public norv::Environment {
public:
    std::optional<std::string> get(const std::string& name) const override;
    std::map<std::string, std::string> snapshot() const override;
    // Test-only setters, beyond the norv::Environment interface.
    void set(const std::string& name, const std::string& value);
    void unset(const std::string& name);

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
};

// Folders under one temporary root, removed with the object.
class TempPaths : public Paths {
public:
    TempPaths();
    ~TempPaths() override;
    std::optional<std::string> profile_dir() const override { return profile; }
    std::string resource_dir() const override { return resources; }
    // Answers the same folder as resource_dir.
    std::string executable_dir() const override { return resources; }
    // Named under root on each call but never created by TempPaths.
    std::string app_config_dir() const override { return (root / "config").string(); }
    std::string app_data_dir() const override { return (root / "data").string(); }
    std::string download_dir() const override { return (root / "downloads").string(); }

    std::filesystem::path root;
    std::optional<std::string> profile;
    std::string resources;
};

// A clock the test moves by hand.
class ManualClock : public Clock {
public:
    std::chrono::steady_clock::time_point monotonic_now() const override;
    std::chrono::system_clock::time_point system_now() const override;
    void advance(std::chrono::nanoseconds by);
    void set_system(std::chrono::system_clock::time_point at);

private:
    mutable std::mutex m_mutex;
    // Starts 1000 hours past the clock's epoch, so a test can look back by spans such as the
    // 300-second notification cooldown without passing the epoch.
    std::chrono::steady_clock::time_point m_monotonic{std::chrono::hours(1000)};
    // A fixed starting wall time, so runs are repeatable.
    std::chrono::system_clock::time_point m_system{std::chrono::seconds(1'800'000'000)};
};

class Opener : public norv::Opener {
public:
    Result<void> open_url(const std::string& url) override;
    Result<void> open_path(const std::string& path) override;
    std::vector<std::string> opened;
    // Text the opener fails with; empty lets every open succeed.
    std::optional<std::string> fail_with;
};

class DeepLinkSource : public DeepLinks {
public:
    void subscribe(Listener listener) override;
    std::vector<std::string> current() const override { return start_links; }
    void deliver(const std::vector<std::string>& urls);
    // Handed to each subscriber on subscribe and answered by current.
    std::vector<std::string> start_links;
    std::vector<Listener> listeners;
};

// Every platform service in memory. Services a test does not script fail plainly.
class Fixture {
public:
    Fixture();
    ~Fixture();
    Platform platform();

    Loop loop;
    Windows windows;
    Events events;
    Environment env;
    TempPaths paths;
    ManualClock clock;
    Opener opener;
    DeepLinkSource deep_links;
    // Not owned; nullptr makes platform() hand out the Unavailable object instead.
    Tray* tray = nullptr;
    Notifier* notifier = nullptr;
    CredentialStore* credentials = nullptr;
    ProcessSpawner* processes = nullptr;
    HttpClient* http = nullptr;

private:
    std::unique_ptr<class Unavailable> m_unavailable;
};

} // namespace norv::headless
