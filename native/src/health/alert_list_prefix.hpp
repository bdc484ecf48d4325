#pragma once

#include "core/result.hpp"
#include "health/health_state.hpp"

#include <string_view>
#include <vector>

namespace norv {

// The alerts of an alert list answer that was cut at the read limit: the complete alerts
// at its start, read by the same rules as a whole list, and the one left open at the cut
// dropped. The list is the bare array or the "data" array of an envelope whose "success"
// true comes before it. One complete alert that breaks the rules makes the answer
// unusable, as in a whole list.
Result<std::vector<NorvAlert>> parse_norv_alerts_prefix(std::string_view body);

} // namespace norv
