#pragma once

#include "core/json.hpp"
#include "core/result.hpp"
#include "health/health_state.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace norv {

// The status summary. Every member but "lastMessageAt" is required; integers must be
// JSON integers within their type's range. Other members are ignored.
Result<NorvStatus> parse_norv_status(const Json& value);

// One alert of the list. The list is read alert by alert (bridge_body.hpp): one unreadable
// record would otherwise silence every alert of the hour it stays listed.
Result<NorvAlert> parse_norv_alert(const Json& value);

// The colour of a status that was read successfully.
HealthState health_colour(const NorvStatus& status);

// The monitor's two addresses. Trailing "/" of the base are dropped first, as the
// discovery probe does, so a base written with a slash gives no "//".
std::string norv_status_url(std::string_view api_base);
std::string norv_alerts_url(std::string_view api_base);

} // namespace norv
