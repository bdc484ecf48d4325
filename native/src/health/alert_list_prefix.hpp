#pragma once

#include "core/result.hpp"
#include "health/health_state.hpp"

#include <string_view>
#include <vector>

namespace norv {

// The alerts of an alert list answer that was cut at the read limit: the complete alerts
// at its start, read by the same rules as a whole list, and the one left open at the cut
// dropped. The list is the bare array or the "data" array of an envelope whose "success"
// true comes before it. As in a whole list, text the JSON parser cannot take is read as
// U+FFFD and a complete alert that breaks the rules is left out alone.
Result<std::vector<NorvAlert>> parse_norv_alerts_prefix(std::string_view body);

} // namespace norv
