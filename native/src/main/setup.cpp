#include "main/setup.hpp"

#include "auth/auth_tasks.hpp"
#include "bridge/bridge_supervisor.hpp"
#include "health/health_monitor.hpp"
#include "relay/deep_link.hpp"
#include "tray/tray.hpp"

namespace norv {

void setup_app(const AppHandle& app) {
    AppHandle handle = app;

    // Without a tray the program still runs; a hidden window then comes back through a
    // second launch.
    (void)create_tray(handle);

    if (auto* deep_links = handle->platform().deep_links) {
        deep_links->subscribe([listener_app = handle](const std::vector<std::string>& urls) {
            handle_deep_link(listener_app, urls);
        });
    }

    handle->spawn([task_app = handle] { start_bridge_task(task_app); });
    handle->spawn([task_app = handle] { health_monitor_loop(task_app); });
    handle->spawn([task_app = handle] { restore_auth_on_startup(task_app); });
    handle->spawn([task_app = handle] { token_refresh_loop(task_app); });
}

} // namespace norv
