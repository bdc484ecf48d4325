// A Bridge answer as the health monitor reads it: the envelope or a bare record, then the
// status, and the alert list whole and as the start of a longer answer cut at the read limit.
#include "health/bridge_body.hpp"
#include "health/norv_records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    (void)norv::read_norv_alerts(body, false);
    (void)norv::read_norv_alerts(body, true);
    auto value = norv::unwrap_bridge_body(body);
    if (!value) {
        return 0;
    }
    if (auto status = norv::parse_norv_status(*value)) {
        (void)norv::health_colour(*status);
    }
    return 0;
}
