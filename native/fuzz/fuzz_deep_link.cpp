// The sign-in token taken from a batch of deep links, one link a line.
#include "relay/relay_url.hpp"

#include <algorithm>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> links;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        links.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    (void)norv::choose_relay_link(links);
    return 0;
}
