/*
 * Handlers for two page commands: restarting the Bridge by stopping it and then starting it fresh,
 * and opening its log file through the platform's opener. Both answer JSON null on success and an
 * error text otherwise.
 */
#include "bridge/bridge_commands.hpp"

#include "bridge/bridge_supervisor.hpp"

namespace norv {

Result<OrderedJson> retry_bridge(const AppHandle& app) {
    stop_bridge(*app);
    auto started = start_bridge(*app);
    if (!started) {
        return make_error(started.error());
    }
    return OrderedJson(nullptr);
}

Result<OrderedJson> open_bridge_logs(App& app) {
    const auto path = bridge_log_path(app.platform().paths);
    Opener* opener = app.platform().opener;
    if (!opener) {
        return make_error("Cannot open log file: no file opener");
    }
    if (auto opened = opener->open_path(path.string()); !opened) {
        return make_error("Cannot open log file: " + opened.error());
    }
    return OrderedJson(nullptr);
}

} // namespace norv
