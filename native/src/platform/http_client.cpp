#include "platform/http_client.hpp"

#include "core/text.hpp"

namespace norv {

const std::string* HttpResponse::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (iequals(key, name)) {
            return &value;
        }
    }
    return nullptr;
}

std::string body_over_cap_text(std::size_t cap) {
    const bool whole_mib = cap >= (std::size_t(1) << 20) && cap % (std::size_t(1) << 20) == 0;
    return "the answer's body is larger than its limit of " +
           (whole_mib ? std::to_string(cap >> 20) + " MiB" : std::to_string(cap) + " bytes");
}

} // namespace norv
