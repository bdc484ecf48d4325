#include "main/startup.hpp"

#include "app/shutdown.hpp"
#include "commands/dispatch.hpp"
#include "main/setup.hpp"
#include "relay/relay_url.hpp"
#include "tray/tray.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace norv {

namespace {

std::vector<ComponentRegistration> components() {
    return {
        {ComponentKind::SingleInstance, "single-instance"},
        {ComponentKind::Autostart, "autostart", Json{{"args", Json::array()}}},
        {ComponentKind::Notifications, "notification"},
        {ComponentKind::Dialogs, "dialog"},
        {ComponentKind::DeepLinks, "deep-link"},
        {ComponentKind::WindowState, "window-state",
         Json{{"filename", ".window-state.json"},
              {"flags", {"size", "position", "maximized", "visible", "decorations", "fullscreen"}}}},
        {ComponentKind::Store, "store"},
        {ComponentKind::OsInfo, "os"},
    };
}

struct ConfigJob {
    const AssetTable* assets;
    IconDecoder load_default_icon;
    std::optional<Result<std::shared_ptr<const AppContext>>> result;
};

void build_context_job(void* arg) {
    auto* job = static_cast<ConfigJob*>(arg);
    job->result.emplace(build_app_context(*job->assets, job->load_default_icon));
}

} // namespace

int run_norv(Shell& shell, const AssetTable& assets, IconDecoder load_default_icon) {
    for (auto& component : components()) {
        shell.register_component(std::move(component));
    }

    // The managed states exist before any other thread of the program does.
    auto app = std::make_shared<App>(shell.platform(), nullptr);
    shell.set_app(app);
    // Worked out here rather than in the adapter, which knows nothing of the sign-in relay.
    shell.set_account_host(account_host(shell.platform().env));

    ShellHandlers handlers;
    handlers.on_command = [app](CommandCall call) {
        return dispatch_command(app, std::move(call)) == DispatchResult::Taken;
    };
    handlers.on_setup = [app] { setup_app(app); };
    handlers.on_window_event = [](Window& window, WindowEvent& event) { hide_on_close(window, event); };
    handlers.on_second_instance = [app](const std::vector<std::string>& args, const std::string& cwd) {
        on_second_instance(*app, args, cwd);
    };
    handlers.on_quit_request = [app] { quit_norv(*app); };
    shell.set_handlers(std::move(handlers));

    ConfigJob job{&assets, load_default_icon, std::nullopt};
    auto spawned = run_on_thread_with_stack(CONFIG_THREAD_STACK_BYTES, build_context_job, &job);
    if (!spawned) {
        std::cerr << "unable to create thread with 8MiB stack: " << spawned.error() << std::endl;
        return STARTUP_FAILURE_EXIT_CODE;
    }
    if (!job.result || !*job.result) {
        std::cerr << "the application configuration failed during creation: "
                  << (job.result ? job.result->error() : std::string("no result")) << std::endl;
        return STARTUP_FAILURE_EXIT_CODE;
    }
    app->set_context(job.result->value());

    auto exit_code = shell.run(job.result->value());
    const int code = exit_code ? *exit_code : STARTUP_FAILURE_EXIT_CODE;
    if (!exit_code) {
        std::cerr << "error while running Norv: " << exit_code.error() << std::endl;
    }
    // The background loops hold the application handle for ever; end them here, while the
    // platform services they use still exist. A task stuck on the network does not hold
    // the exit up: the process then ends at once, without unwinding what that task uses.
    if (!end_runtime(*app)) {
        std::cerr << "Norv: background work did not end in time; exiting without it" << std::endl;
        std::_Exit(code);
    }
    return code;
}

} // namespace norv
