/*
 * Reads the Bridge's status and alert JSON into NorvStatus and NorvAlert, derives the tray colour
 * from a status, and builds the two request URLs. Each parser first checks that the value is an
 * object. It then reads every member through a typed reader and passes each Result to take, which
 * stores a good value and keeps only the first error. One pass therefore reports the earliest bad
 * member in the fixed reading order. Members that are not read are ignored.
 */
#include "health/norv_records.hpp"

#include <cstdint>
#include <limits>

namespace norv {

namespace {

// Messages lead with the member's name in quotes, e.g. "totalErrors" is missing.
Error member_error(std::string_view member, std::string_view problem) {
    return make_error("\"" + std::string(member) + "\" " + std::string(problem));
}

// A JSON integer (not a number with a fraction or exponent form) within [min, max].
template <typename Int>
Result<Int> read_integer(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end()) {
        return member_error(member, "is missing");
    }
    // The unsigned branch comes first because an unsigned value also passes is_number_integer.
    // Comparing in uint64_t keeps a value above the int64 range from wrapping, e.g. 3000000000 for
    // an int32_t is out of range.
    if (found->is_number_unsigned()) {
        auto value = found->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) {
            return member_error(member, "is out of range");
        }
        return static_cast<Int>(value);
    }
    // Signed values are checked against both bounds in int64_t, e.g. -1 passes for int32_t and
    // -3000000000 does not.
    if (found->is_number_integer()) {
        auto value = found->get<std::int64_t>();
        if (value < std::numeric_limits<Int>::min() || value > std::numeric_limits<Int>::max()) {
            return member_error(member, "is out of range");
        }
        return static_cast<Int>(value);
    }
    // A float such as 5.0, a string or null all end here, even when the value is whole.
    return member_error(member, "is not an integer");
}

Result<std::string> read_text(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end()) {
        return member_error(member, "is missing");
    }
    if (!found->is_string()) {
        return member_error(member, "is not a string");
    }
    return found->get<std::string>();
}

// Absent and null both mean none.
Result<std::optional<std::string>> read_optional_text(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end() || found->is_null()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return member_error(member, "is not a string");
    }
    return std::optional<std::string>(found->get<std::string>());
}

Result<double> read_number(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end()) {
        return member_error(member, "is missing");
    }
    // Integers pass this check too and are converted, e.g. 0 reads as 0.0.
    if (!found->is_number()) {
        return member_error(member, "is not a number");
    }
    return found->get<double>();
}

Result<bool> read_bool(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end()) {
        return member_error(member, "is missing");
    }
    if (!found->is_boolean()) {
        return member_error(member, "is not a boolean");
    }
    return found->get<bool>();
}

Result<std::vector<std::string>> read_text_list(const Json& object, const char* member) {
    auto found = object.find(member);
    if (found == object.end()) {
        return member_error(member, "is missing");
    }
    if (!found->is_array()) {
        return member_error(member, "is not a list");
    }
    std::vector<std::string> texts;
    // The first non-string item fails the whole list; an empty array is accepted.
    for (const auto& item : *found) {
        if (!item.is_string()) {
            return member_error(member, "holds something other than strings");
        }
        texts.push_back(item.get<std::string>());
    }
    return texts;
}

// Moves a member's value into `target`, or keeps the first error seen.
template <typename T, typename U>
bool take(Result<T> result, U& target, std::optional<Error>& error) {
    // The Result is taken by value so its value can be moved out. The parsers ignore the returned
    // flag and read every member even after a failure.
    if (!result) {
        if (!error) {
            error = make_error(result.error());
        }
        return false;
    }
    target = std::move(result).value();
    return true;
}

std::string_view trim_trailing_slash(std::string_view base) {
    while (!base.empty() && base.back() == '/') {
        base.remove_suffix(1);
    }
    return base;
}

} // namespace

Result<NorvStatus> parse_norv_status(const Json& value) {
    if (!value.is_object()) {
        return make_error("the status is not an object");
    }
    NorvStatus status;
    std::optional<Error> error;
    // Every member is read even after an error, but only the first failure in this order is
    // returned, e.g. a missing overallStatus hides a bad totalErrors.
    take(read_text(value, "overallStatus"), status.overall_status, error);
    take(read_integer<std::int32_t>(value, "activeInterfaces"), status.active_interfaces, error);
    take(read_integer<std::int32_t>(value, "stoppedInterfaces"), status.stopped_interfaces, error);
    take(read_integer<std::int64_t>(value, "totalMessagesProcessed"), status.total_messages_processed, error);
    take(read_integer<std::int64_t>(value, "totalErrors"), status.total_errors, error);
    take(read_number(value, "errorRate"), status.error_rate, error);
    take(read_integer<std::int32_t>(value, "recentAlerts"), status.recent_alerts, error);
    take(read_optional_text(value, "lastMessageAt"), status.last_message_at, error);
    if (error) {
        return *error;
    }
    return status;
}

Result<NorvAlert> parse_norv_alert(const Json& value) {
    if (!value.is_object()) {
        return make_error("an alert is not an object");
    }
    NorvAlert alert;
    std::optional<Error> error;
    // This uses the same scheme as the status: the first failing member in this order decides the
    // error, and the partly filled alert is discarded.
    take(read_text(value, "id"), alert.id, error);
    take(read_text(value, "timestamp"), alert.timestamp, error);
    take(read_text(value, "filePath"), alert.file_path, error);
    take(read_text(value, "severity"), alert.severity, error);
    take(read_text(value, "summary"), alert.summary, error);
    take(read_integer<std::int32_t>(value, "errorCount"), alert.error_count, error);
    take(read_integer<std::int32_t>(value, "warningCount"), alert.warning_count, error);
    take(read_optional_text(value, "messageType"), alert.message_type, error);
    take(read_optional_text(value, "sendingApplication"), alert.sending_application, error);
    take(read_text_list(value, "details"), alert.details, error);
    take(read_bool(value, "acknowledged"), alert.acknowledged, error);
    if (error) {
        return *error;
    }
    return alert;
}

// Only these three exact lowercase words are known; any other text, including another case, gives
// Gray. A healthy status with recentAlerts 2 shows Yellow, and degraded shows Yellow whatever its
// alert count.
HealthState health_colour(const NorvStatus& status) {
    if (status.overall_status == "healthy") {
        return status.recent_alerts > 0 ? HealthState::Yellow : HealthState::Green;
    }
    if (status.overall_status == "degraded") {
        return HealthState::Yellow;
    }
    if (status.overall_status == "critical") {
        return HealthState::Red;
    }
    return HealthState::Gray;
}

std::string norv_status_url(std::string_view api_base) {
    return std::string(trim_trailing_slash(api_base)) + "/api/norv/status";
}

std::string norv_alerts_url(std::string_view api_base) {
    // The alerts query asks only for the last hour.
    return std::string(trim_trailing_slash(api_base)) + "/api/norv/alerts?sinceHours=1";
}

} // namespace norv
