#include "commands/command_bodies.hpp"

namespace norv {

Result<OrderedJson> retry_bridge(const AppHandle& /*app*/) {
    return make_error("Bridge supervision is not available in this build");
}

Result<OrderedJson> open_bridge_logs(App& /*app*/) {
    return make_error("Bridge supervision is not available in this build");
}

} // namespace norv
