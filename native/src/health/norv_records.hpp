#pragma once

#include "core/json.hpp"
#include "core/result.hpp"
#include "health/health_state.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Reads a Bridge answer body. The Bridge may send the bare record, or the response
// envelope the page reads on the same paths; an envelope counts only when its "success"
// is true, and then its "data" is the record. Text the JSON parser cannot take (a lone
// surrogate escape, ill-formed UTF-8) is read as the page reads it, as U+FFFD.
Result<Json> unwrap_bridge_body(std::string_view body);

// The status summary. Every member but "lastMessageAt" is required; integers must be
// JSON integers within their type's range. Other members are ignored.
Result<NorvStatus> parse_norv_status(const Json& value);

// The alert list. An alert that breaks the rules is left out, and only that alert: one
// unreadable record would otherwise silence every alert of the hour it stays listed.
Result<NorvAlert> parse_norv_alert(const Json& value);
Result<std::vector<NorvAlert>> parse_norv_alerts(const Json& value);

// The colour of a status that was read successfully.
HealthState health_colour(const NorvStatus& status);

// The monitor's two addresses. Trailing "/" of the base are dropped first, as the
// discovery probe does, so a base written with a slash gives no "//".
std::string norv_status_url(std::string_view api_base);
std::string norv_alerts_url(std::string_view api_base);

} // namespace norv
