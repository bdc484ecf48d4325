/*
 * Looks up response headers by name without regard to case, words the error for a body past its
 * limit, and keeps an answer's body piece by piece through the request's filter and within its
 * limit.
 */
#include "platform/http_client.hpp"

#include "core/text.hpp"

#include <algorithm>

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
    // For example, a cap of 4194304 reads "4 MiB", while 1500000 is not a whole MiB and reads
    // "1500000 bytes".
    const bool whole_mib = cap >= (std::size_t(1) << 20) && cap % (std::size_t(1) << 20) == 0;
    return "the answer's body is larger than its limit of " +
           (whole_mib ? std::to_string(cap >> 20) + " MiB" : std::to_string(cap) + " bytes");
}

bool BodyKeeper::take(std::string_view piece, HttpResponse& response) {
    if (m_request.body_filter) {
        m_filtered.clear();
        m_request.body_filter(piece, m_filtered);
        piece = m_filtered;
    }
    // The min keeps room at zero, rather than wrapping, when the body already holds the limit or
    // more.
    const std::size_t room =
        m_request.max_body_bytes - std::min(m_request.max_body_bytes, response.body.size());
    if (piece.size() > room) {
        if (m_request.keep_prefix_over_cap) {
            response.body.append(piece.substr(0, room));
            response.body_cut = true;
        } else {
            m_over_cap = true;
        }
        return false;
    }
    response.body.append(piece);
    return true;
}

} // namespace norv
