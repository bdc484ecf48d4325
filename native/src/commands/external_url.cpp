#include "commands/command_bodies.hpp"

namespace norv {

Result<OrderedJson> open_external_url(App& /*app*/, const std::string& /*url*/) {
    return make_error("Opening external addresses is not available in this build");
}

} // namespace norv
