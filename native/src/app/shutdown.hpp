#pragma once

#include "app/app.hpp"

#include <chrono>

namespace norv {

// How long the end of the program waits for background work before it leaves anyway.
inline constexpr std::chrono::milliseconds RUNTIME_JOIN_LIMIT{1000};

// Ends the background work at quit: a Bridge start in progress is superseded (its poll
// stops at its next step), the runtime stops taking work, and its running tasks get up to
// `limit` to finish. Answers false when some were still running at the limit; a request
// that is waiting on the network cannot be interrupted, so the caller then leaves without
// them.
bool end_runtime(App& app, std::chrono::milliseconds limit = RUNTIME_JOIN_LIMIT);

} // namespace norv
