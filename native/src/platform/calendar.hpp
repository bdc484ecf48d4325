#pragma once

#include <ctime>

namespace norv {

// The calendar fields of `seconds` in UTC, safe from any thread.
std::tm utc_calendar_time(std::time_t seconds);

} // namespace norv
