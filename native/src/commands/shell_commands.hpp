#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace norv {

// The commands that read or flip the shell's own states.
Result<OrderedJson> toggle_pause(App& app);
Result<OrderedJson> get_health_state(App& app);
Result<OrderedJson> get_bridge_status(App& app);
Result<OrderedJson> get_bridge_connection(App& app);

} // namespace norv
