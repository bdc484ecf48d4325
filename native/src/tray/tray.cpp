#include "main/background_tasks.hpp"

namespace norv {

Result<void> create_tray(const AppHandle& /*app*/) { return make_error("the tray is not part of this build"); }

} // namespace norv
