/*
 * Declares the Linux shell and its start options. One LinuxShell serves as the program's UI loop,
 * window host, event sink and deep-link source. platform() reads the service slots and run() reads
 * the components and handlers, so these are set before those calls.
 */
#pragma once

#include "platform/linux/gio_opener.hpp"
#include "platform/linux/gtk_window.hpp"
#include "platform/linux/posix_system.hpp"
#include "platform/linux/single_instance.hpp"
#include "platform/linux/unavailable.hpp"
#include "shell/page_router.hpp"
#include "shell/shell.hpp"
#include "shell/shell_components.hpp"
#include "shell/store_component.hpp"

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace norv {

struct LinuxShellOptions {
    // These are the process's arguments; they are scanned for deep links and passed to the
    // single-instance election.
    std::vector<std::string> args;
    // automation is passed to the window's options.
    bool automation = false;
    // Runs once this process is elected the running instance, before the window exists.
    std::function<void()> on_elected;
};

// The desktop shell on Linux: GTK's main loop, one WebKitGTK window, and the platform
// components registered by the program.
class LinuxShell : public Shell, public UiLoop, public WindowHost, public EventSink, public DeepLinks {
public:
    explicit LinuxShell(LinuxShellOptions options);
    ~LinuxShell() override;

    void register_component(ComponentRegistration component) override;
    void set_handlers(ShellHandlers handlers) override;
    Platform platform() override;
    Result<int> run(std::shared_ptr<const AppContext> context) override;

    void set_app(std::shared_ptr<App> app) override { m_router.set_app(std::move(app)); }
    void set_account_host(std::string host) override { m_account_host = std::move(host); }

    void post(std::function<void()> task) override;
    void exit(int code) override;
    Window* find_window(const std::string& label) override;
    void emit(const std::string& event, const OrderedJson& payload) override;
    void subscribe(Listener listener) override;
    std::vector<std::string> current() const override;

    // Service slots that the adapters of other facilities fill.
    Tray* tray = nullptr;
    // A slot left null is replaced by the unavailable services in platform(); notifier also serves
    // downloads and the component host.
    Notifier* notifier = nullptr;
    CredentialStore* credentials = nullptr;
    ProcessSpawner* processes = nullptr;
    HttpClient* http = nullptr;

private:
    void on_page_call(PageCall call, const std::shared_ptr<CommandReply>& reply);
    void deliver_deep_links(const std::vector<std::string>& args);
    void save_window_state();
    void schedule_window_state_save();

    LinuxShellOptions m_options;
    // Made once per shell by random_hex(32) and passed to the window's options.
    std::string m_run_key;
    std::string m_account_host;
    std::vector<ComponentRegistration> m_components;
    ShellHandlers m_handlers;
    std::shared_ptr<const AppContext> m_context;

    PosixEnvironment m_env;
    XdgPaths m_paths;
    SystemClock m_clock;
    GioOpener m_opener;
    UnavailableServices m_unavailable;
    std::unique_ptr<StoreComponent> m_store;
    std::unique_ptr<PageDownloads> m_page_downloads;
    // Declared before m_router, which is built from it; the order of these two members must stay
    // as it is.
    ShellComponents m_component_host;
    PageRouter m_router;
    std::unique_ptr<SingleInstance> m_single_instance;
    // The single window; find_window matches only its label.
    std::unique_ptr<GtkWebWindow> m_window;
    std::string m_window_state_path;
    // The GLib source id of the pending debounced save, or 0 when none is waiting.
    unsigned m_save_source = 0;

    // Guards the listener list and the three link lists shared by subscribe, current and
    // deliver_deep_links.
    mutable std::mutex m_links_mutex;
    std::vector<Listener> m_link_listeners;
    std::vector<std::string> m_pending_links;
    // Links from this launch's own arguments, returned by current(); nothing changes them after
    // run sets them.
    std::vector<std::string> m_start_links;

    int m_exit_code = 0;
};

} // namespace norv
