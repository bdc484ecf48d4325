// The URL parser: any input parses or is refused without a fault, and a parsed address
// reads back the same: parsing its href gives that href again.
#include "core/url.hpp"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    auto url = norv::parse_url(input);
    if (!url) {
        return 0;
    }
    const std::string href = url->href();
    auto again = norv::parse_url(href);
    if (!again || again->href() != href) {
        std::fprintf(stderr, "href does not round-trip: %s -> %s\n", href.c_str(),
                     again ? again->href().c_str() : again.error().c_str());
        std::abort();
    }
    return 0;
}
