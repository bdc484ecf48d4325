/*
 * Runs the Linux desktop shell. run applies each registered component: single-instance election,
 * deep links from the arguments, the window-state file and the store. It then starts GTK, builds
 * the one web window, restores its saved geometry, hooks second-instance handoff and termination
 * signals, queues on_setup and enters gtk_main. post hands work to the GTK main loop; exit, emit
 * and debounced window-state saves all go through that loop. Deep links that arrive before any
 * listener are held and handed to the first subscriber.
 */
#include "platform/linux/gtk_shell.hpp"

#include "app_config.hpp"
#include "core/barrier.hpp"
#include "core/codec.hpp"
#include "core/text.hpp"

#include <glib-unix.h>
#include <sys/utsname.h>

#include <csignal>
#include <filesystem>
#include <iostream>

namespace norv {

namespace {

// The argument is compared in lower case, so a scheme written with capitals still counts.
bool is_deep_link(const std::string& arg) {
    return ascii_lower(arg).starts_with(std::string(DEEP_LINK_SCHEME) + ":");
}

std::vector<std::string> deep_links_in(const std::vector<std::string>& args) {
    std::vector<std::string> links;
    for (const auto& arg : args) {
        if (is_deep_link(arg)) {
            links.push_back(arg);
        }
    }
    return links;
}

// The operating system as the page's "os" component reports it.
Result<Json> linux_os_command(const std::string& command) {
    utsname info{};
    ::uname(&info);
    if (command == "platform")
        return Json("linux");
    if (command == "family")
        return Json("unix");
    if (command == "os_type")
        return Json("linux");
    if (command == "arch")
        return Json(std::string(info.machine) == "x86_64" ? "x86_64" : info.machine);
    if (command == "version")
        return Json(info.release);
    if (command == "exe_extension")
        return Json("");
    if (command == "locale") {
        // Returns the first of GLib's language names for the user, or null when GLib has none.
        const char* const* names = g_get_language_names();
        return names && names[0] ? Json(names[0]) : Json(nullptr);
    }
    // Any other command is an error that names it, for example "os.hostname is not supported on
    // this platform".
    return make_error("os." + command + " is not supported on this platform");
}

} // namespace

// m_router is built from m_component_host, which is declared before it, so the host already exists
// when the router takes it.
LinuxShell::LinuxShell(LinuxShellOptions options)
    : m_options(std::move(options)), m_run_key(random_hex(32)),
      m_component_host(ShellComponents::Services{nullptr, this, nullptr, linux_os_command}),
      m_router(m_component_host) {}

LinuxShell::~LinuxShell() = default;

void LinuxShell::register_component(ComponentRegistration component) {
    m_components.push_back(std::move(component));
}

void LinuxShell::set_handlers(ShellHandlers handlers) {
    m_handlers = std::move(handlers);
    // The router is given on_command here; the other handlers are read from m_handlers each time
    // their event fires.
    m_router.set_command_handler(m_handlers.on_command);
}

Platform LinuxShell::platform() {
    Platform p;
    p.ui = this;
    p.windows = this;
    p.events = this;
    // Each unset service slot falls back to m_unavailable; opener, env, paths and clock are always
    // the shell's own.
    p.tray = tray ? tray : &m_unavailable;
    p.notifier = notifier ? notifier : &m_unavailable;
    p.credentials = credentials ? credentials : &m_unavailable;
    p.opener = &m_opener;
    p.processes = processes ? processes : &m_unavailable;
    p.http = http ? http : &m_unavailable;
    p.env = &m_env;
    p.paths = &m_paths;
    p.clock = &m_clock;
    p.deep_links = this;
    return p;
}

Result<int> LinuxShell::run(std::shared_ptr<const AppContext> context) {
    m_context = std::move(context);
    for (const auto& component : m_components) {
        switch (component.kind) {
        case ComponentKind::SingleInstance: {
            // A HandedOver role means another instance took the arguments, so this process returns
            // 0 before GTK starts.
            auto role = SingleInstance::acquire(APP_IDENTIFIER, m_options.args, m_single_instance);
            if (!role) {
                return make_error(role.error());
            }
            if (*role == SingleInstance::Role::HandedOver) {
                return 0;
            }
            if (m_options.on_elected) {
                m_options.on_elected();
            }
            break;
        }
        case ComponentKind::DeepLinks:
            // The launch's links are kept both for current() and as pending for the first
            // subscriber.
            m_start_links = deep_links_in(m_options.args);
            m_pending_links = m_start_links;
            break;
        case ComponentKind::WindowState:
            m_window_state_path =
                m_paths.app_config_dir() + "/" + component.settings.value("filename", ".window-state.json");
            break;
        case ComponentKind::Store:
            m_store = std::make_unique<StoreComponent>(m_paths.app_data_dir());
            m_component_host.set_store(m_store.get());
            break;
        default:
            break;
        }
    }

    m_component_host.set_notifier(notifier ? notifier : &m_unavailable);
    // GTK starts only after the component loop, so a handed-over launch never opens the display.
    if (!gtk_init_check(nullptr, nullptr)) {
        return make_error("cannot open the display");
    }

    GtkWebWindowOptions options;
    options.context = m_context.get();
    options.run_key = m_run_key;
    options.account_host = m_account_host;
    options.automation = m_options.automation;
    options.on_page_call = [this](PageCall call, std::shared_ptr<CommandReply> reply) {
        on_page_call(std::move(call), reply);
    };
    options.on_window_event = [this](Window& window, WindowEvent& event) {
        if (m_handlers.on_window_event) {
            m_handlers.on_window_event(window, event);
        }
    };
    options.on_state_changed = [this] { schedule_window_state_save(); };
    options.on_automation_closed = [this] { exit(0); };
    // Like the component host, downloads fall back to m_unavailable for notices when no notifier
    // is set.
    m_page_downloads =
        std::make_unique<PageDownloads>(&m_paths, notifier ? notifier : &m_unavailable, &m_clock);
    options.downloads = m_page_downloads.get();
    m_window = std::make_unique<GtkWebWindow>(std::move(options));

    // The saved state gives size, position and the window's flags, but not whether it is
    // shown: a window closed (hidden) before the last exit would otherwise keep every later
    // launch windowless, with only the tray, or a second launch, to bring it back.
    const bool visible = m_context->main_window_config().visible;
    if (!m_window_state_path.empty()) {
        // When no states load, or none matches this window's label, the window keeps its default
        // geometry.
        if (auto states = load_window_states(m_window_state_path)) {
            if (auto found = states->find(m_window->label()); found != states->end()) {
                m_window->apply_geometry(found->second);
            }
        }
    }
    m_window->load_start_page();
    if (visible) {
        (void)m_window->show();
        (void)m_window->set_focus();
    }

    // Only an elected instance has m_single_instance; arguments from later launches go to
    // on_second_instance and then to the deep-link listeners.
    if (m_single_instance) {
        m_single_instance->listen([this](const std::vector<std::string>& args, const std::string& cwd) {
            if (m_handlers.on_second_instance) {
                m_handlers.on_second_instance(args, cwd);
            }
            deliver_deep_links(args);
        });
    }
    for (int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
        g_unix_signal_add(
            signal_number,
            [](gpointer self) -> gboolean {
                // Ending from the system quits as the tray's "Quit Norv" does, so the child
                // Bridge is stopped and the window state written.
                auto* shell = static_cast<LinuxShell*>(self);
                if (shell->m_handlers.on_quit_request) {
                    shell->m_handlers.on_quit_request();
                } else {
                    shell->exit(0);
                }
                // Returning continue keeps the handler installed, so a second signal asks to quit
                // again.
                return G_SOURCE_CONTINUE;
            },
            this);
    }
    // on_setup runs on an early pass of the main loop, after the window has been built and shown.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer self) -> gboolean {
            auto* shell = static_cast<LinuxShell*>(self);
            if (shell->m_handlers.on_setup) {
                shell->m_handlers.on_setup();
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);

    gtk_main();
    // m_exit_code is set by the exit task just before it quits the loop.
    return m_exit_code;
}

void LinuxShell::on_page_call(PageCall call, const std::shared_ptr<CommandReply>& reply) {
    // The caller carries whether the view's current URI is the app's own page, so the router can
    // judge the call.
    PlatformCaller caller{m_window->label(), m_window->is_app_uri(webkit_web_view_get_uri(m_window->view()))};
    m_router.route(std::move(call), reply, caller);
}

void LinuxShell::post(std::function<void()> task) {
    // The task moves to the heap; the destroy notify deletes it after it runs, or if the source is
    // dropped.
    auto* job = new std::function<void()>(std::move(task));
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            // A throwing task is logged rather than passed into the GTK loop, so later tasks still
            // run.
            if (auto thrown = run_guarded(*static_cast<std::function<void()>*>(data))) {
                std::cerr << "Norv: a task on the event loop failed: " << *thrown << std::endl;
            }
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void LinuxShell::exit(int code) {
    // The exit is posted, so the state is saved and the loop quit on the loop's thread, whatever
    // thread calls exit.
    post([this, code] {
        save_window_state();
        m_exit_code = code;
        // This guards against quitting when gtk_main is not running, for example when exit comes
        // before run enters the loop.
        if (gtk_main_level() > 0) {
            gtk_main_quit();
        }
    });
}

Window* LinuxShell::find_window(const std::string& label) {
    return m_window && m_window->label() == label ? m_window.get() : nullptr;
}

void LinuxShell::emit(const std::string& event, const OrderedJson& payload) {
    // Event and payload are copied into the task, so the caller's values may go away at once.
    post([this, event, payload] {
        if (m_window) {
            m_window->dispatch_event(event, payload);
        }
    });
}

void LinuxShell::subscribe(Listener listener) {
    std::vector<std::string> pending;
    {
        std::lock_guard lock(m_links_mutex);
        m_link_listeners.push_back(listener);
        // Pending links go to the first listener only; swap leaves the list empty for later ones.
        pending.swap(m_pending_links);
    }
    if (!pending.empty()) {
        // The links are delivered through the loop rather than inside subscribe, and outside the
        // lock.
        post([listener, pending] { listener(pending); });
    }
}

std::vector<std::string> LinuxShell::current() const {
    std::lock_guard lock(m_links_mutex);
    return m_start_links;
}

void LinuxShell::deliver_deep_links(const std::vector<std::string>& args) {
    auto links = deep_links_in(args);
    if (links.empty()) {
        return;
    }
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_links_mutex);
        // With no listener yet, the links wait in m_pending_links for subscribe.
        if (m_link_listeners.empty()) {
            m_pending_links.insert(m_pending_links.end(), links.begin(), links.end());
            return;
        }
        // The listeners are copied so that they run outside the lock, which subscribe also takes.
        listeners = m_link_listeners;
    }
    for (const auto& listener : listeners) {
        listener(links);
    }
}

void LinuxShell::schedule_window_state_save() {
    // A save that is already waiting absorbs this request; for example, ten resizes within 500 ms
    // give one write.
    if (m_save_source || m_window_state_path.empty()) {
        return;
    }
    // Moves and resizes come in bursts; one write after the burst is enough.
    m_save_source = g_timeout_add(
        500,
        [](gpointer self) -> gboolean {
            auto* shell = static_cast<LinuxShell*>(self);
            // The source id is cleared first, so a change during the save schedules a new one.
            shell->m_save_source = 0;
            shell->save_window_state();
            return G_SOURCE_REMOVE;
        },
        this);
}

void LinuxShell::save_window_state() {
    if (!m_window || m_window_state_path.empty()) {
        return;
    }
    save_window_geometry(m_window_state_path, m_window->label(), m_window->geometry());
}

} // namespace norv
