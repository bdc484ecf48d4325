#pragma once

#include "commands/command_call.hpp"
#include "core/result.hpp"
#include "main/app.hpp"

#include <optional>
#include <string>

namespace norv {

// The bodies of the thirteen commands. Each answers a JSON value or an error text.
// Synchronous bodies run on the event loop's thread, asynchronous ones on the runtime.

Result<OrderedJson> sign_out(const AppHandle& app);
Result<OrderedJson> start_relay(const AppHandle& app, const std::optional<std::string>& redirect_after);
Result<OrderedJson> get_session(App& app);
Result<OrderedJson> retry_bridge(const AppHandle& app);
Result<OrderedJson> toggle_pause(App& app);
Result<OrderedJson> complete_relay(const AppHandle& app, const std::string& token);
Result<OrderedJson> get_norv_status(App& app);
Result<OrderedJson> open_bridge_logs(App& app);
Result<OrderedJson> get_health_state(App& app);
Result<OrderedJson> open_external_url(App& app, const std::string& url);
Result<OrderedJson> get_bridge_status(App& app);
Result<OrderedJson> get_bridge_connection(App& app);
Result<OrderedJson> append_diagnostics_log(App& app, const std::string& text);

} // namespace norv
