#include "main/background_tasks.hpp"

namespace norv {

// The Bridge is not started by this build yet; the state keeps its values at start.
void start_bridge_task(const AppHandle& /*app*/) {}

} // namespace norv
