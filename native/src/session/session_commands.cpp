#include "commands/command_bodies.hpp"

namespace norv {

Result<OrderedJson> sign_out(const AppHandle& /*app*/) {
    return make_error("Cloud sign-in is not available in this build");
}

Result<OrderedJson> get_session(App& /*app*/) {
    return make_error("Cloud sign-in is not available in this build");
}

} // namespace norv
