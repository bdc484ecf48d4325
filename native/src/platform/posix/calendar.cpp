/*
 * Splits a count of seconds since the epoch into UTC calendar fields with the reentrant gmtime_r.
 */
#include "platform/calendar.hpp"

namespace norv {

std::tm utc_calendar_time(std::time_t seconds) {
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    return parts;
}

} // namespace norv
