#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace norv {

// "retry_bridge": stops a child Bridge and starts again from the beginning. Runs on the runtime.
Result<OrderedJson> retry_bridge(const AppHandle& app);

// "open_bridge_logs": opens the Bridge's log file with the system's handler.
Result<OrderedJson> open_bridge_logs(App& app);

} // namespace norv
