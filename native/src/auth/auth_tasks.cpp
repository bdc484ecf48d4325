#include "main/background_tasks.hpp"

namespace norv {

// Cloud sign-in is not part of this build yet: nothing is restored or refreshed.
void restore_auth_on_startup(const AppHandle& /*app*/) {}
void token_refresh_loop(const AppHandle& /*app*/) {}

} // namespace norv
