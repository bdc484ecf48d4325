#pragma once

#include "core/json.hpp"
#include "core/result.hpp"
#include "health/health_state.hpp"

#include <cstddef>
#include <string_view>
#include <vector>

namespace norv {

// The Bridge's answers as the health monitor reads them, record by record, so that nothing
// one record holds keeps another from being read.
//
// An answer is the bare record, or the response envelope the page reads on the same paths;
// an envelope counts only when its "success" is true, and then its "data" is the record.
// Text the JSON parser cannot take (a lone surrogate escape, ill-formed UTF-8) is read as the
// page reads it, as U+FFFD. A record that the JSON parser refuses as a whole is read member by
// member: a member holding a number past a double's range reads as the infinity of its sign,
// as the page reads it, and a member the parser still refuses (nested deeper than
// MAX_JSON_DEPTH, or malformed) is left out, and only that member.

// The most of one text of an alert the monitor keeps, cut as the list arrives: far more than
// a notice or the tray shows, and small enough that an hour's alerts with long texts fit the
// read limit.
inline constexpr std::size_t ALERT_TEXT_KEPT_BYTES = std::size_t(16) << 10;

// The record of an answer: the status summary.
Result<Json> unwrap_bridge_body(std::string_view body);

// The alerts of an alert list answer. Each alert is read on its own, and one that breaks the
// rules is left out alone. When `cut` is true the body is only the start of a longer answer:
// the alerts read whole are kept, and the alert the cut goes through is kept too when its
// "id" and "severity" were read whole, with the members before the cut, the text the cut
// goes through ended with "…", and the members after the cut at their empty values.
Result<std::vector<NorvAlert>> read_norv_alerts(std::string_view body, bool cut);

} // namespace norv
