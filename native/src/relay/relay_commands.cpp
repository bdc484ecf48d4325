#include "commands/command_bodies.hpp"

namespace norv {

Result<OrderedJson> start_relay(const AppHandle& /*app*/, const std::optional<std::string>& /*redirect_after*/) {
    return make_error("Cloud sign-in is not available in this build");
}

Result<OrderedJson> complete_relay(const AppHandle& /*app*/, const std::string& /*token*/) {
    return make_error("Cloud sign-in is not available in this build");
}

} // namespace norv
