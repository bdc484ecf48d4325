#pragma once

namespace norv {

class App;

// Stops the child Bridge this program started, if any: terminate, wait, release. A
// Bridge attached as a service is never stopped.
void stop_bridge(App& app);

} // namespace norv
