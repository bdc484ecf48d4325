#include "bridge/bridge_supervisor.hpp"
#include "main/background_tasks.hpp"

namespace norv {

// The start records its own outcome in the Bridge state and its events; the result is not
// reported anywhere else at start-up.
void start_bridge_task(const AppHandle& app) { (void)start_bridge(*app); }

} // namespace norv
