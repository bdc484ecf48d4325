#include "main/background_tasks.hpp"

namespace norv {

// Health monitoring is not part of this build yet; the colour stays Gray.
void health_monitor_loop(const AppHandle& /*app*/) {}

} // namespace norv
