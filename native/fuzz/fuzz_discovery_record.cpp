// The discovery record a service Bridge publishes in active.json.
#include "bridge/bridge_discovery.hpp"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto record = norv::parse_bridge_discovery(text)) {
        (void)norv::is_loopback_api_base(record->api_base);
    }
    return 0;
}
