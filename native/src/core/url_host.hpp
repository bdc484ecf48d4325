#pragma once

#include "core/result.hpp"
#include "core/url_ip.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace norv {

enum class HostKind {
    // A name of a special URL, in its ASCII (punycode) form and lower case.
    Domain,
    Ipv4,
    Ipv6,
    // The percent-encoded host of a URL whose scheme the parser does not know.
    Opaque,
    // The empty host of "file:///path" and "scheme://" URLs.
    Empty,
};

struct Host {
    HostKind kind = HostKind::Empty;
    // The domain or opaque host; empty for the other kinds.
    std::string name;
    std::uint32_t ipv4 = 0;
    Ipv6Address ipv6{};

    // The host as a URL writes it: IPv6 addresses in brackets, IPv4 in dotted decimal.
    std::string serialize() const;

    bool operator==(const Host&) const = default;
};

// Parses the host part of a URL. `is_opaque` is true for URLs whose scheme is not special:
// their hosts are kept as written, percent-encoded, instead of being read as domains.
Result<Host> parse_host(std::string_view input, bool is_opaque);

} // namespace norv
