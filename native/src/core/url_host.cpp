/*
 * Parses a URL host into a Host and serialises it back. Bracketed input goes to the IPv6 parser,
 * and an opaque host is only checked and percent-encoded. Any other text is percent-decoded,
 * mapped to ASCII by domain_to_ascii and checked for forbidden characters; when it ends in a
 * number, it is read as IPv4.
 */
#include "core/url_host.hpp"

#include "core/url_encoding.hpp"
#include "core/url_idna.hpp"

namespace norv {

namespace {

bool is_forbidden_host_code_point(unsigned char c) {
    switch (c) {
    case '\0':
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
        return true;
    default:
        return false;
    }
}

bool is_forbidden_domain_code_point(unsigned char c) {
    return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

Result<Host> parse_opaque_host(std::string_view input) {
    for (char c : input) {
        if (is_forbidden_host_code_point(static_cast<unsigned char>(c)))
            return make_error("invalid host character");
    }
    Host host;
    host.name = percent_encode(input, PercentEncodeSet::C0Control);
    // An empty input gives an Empty host rather than an Opaque one.
    host.kind = host.name.empty() ? HostKind::Empty : HostKind::Opaque;
    return host;
}

} // namespace

std::string Host::serialize() const {
    switch (kind) {
    case HostKind::Ipv4:
        return serialize_ipv4(ipv4);
    case HostKind::Ipv6:
        return "[" + serialize_ipv6(ipv6) + "]";
    case HostKind::Domain:
    case HostKind::Opaque:
    case HostKind::Empty:
        break;
    }
    // Domain, opaque and empty hosts keep their serialised text in name.
    return name;
}

Result<Host> parse_host(std::string_view input, bool is_opaque) {
    if (input.starts_with('[')) {
        if (!input.ends_with(']')) return make_error("invalid IPv6 address");
        // Strips both brackets, so "[]" passes an empty text to the IPv6 parser.
        Result<Ipv6Address> address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return make_error(address.error());
        Host host;
        host.kind = HostKind::Ipv6;
        host.ipv6 = *address;
        return host;
    }
    if (is_opaque) return parse_opaque_host(input);

    // "%41" is decoded to "A" before domain_to_ascii sees it, and decoded bytes that are not UTF-8
    // become U+FFFD.
    const std::string domain = utf8_decode_lossy(percent_decode(input));
    Result<std::string> ascii_domain = domain_to_ascii(domain);
    if (!ascii_domain) return make_error(ascii_domain.error());
    for (char c : *ascii_domain) {
        if (is_forbidden_domain_code_point(static_cast<unsigned char>(c)))
            return make_error("invalid domain character");
    }
    Host host;
    // A name ending in a number must parse as IPv4; if it does not, the host is refused rather
    // than kept as a domain.
    if (ends_in_number(*ascii_domain)) {
        Result<std::uint32_t> address = parse_ipv4(*ascii_domain);
        if (!address) return make_error(address.error());
        host.kind = HostKind::Ipv4;
        host.ipv4 = *address;
        return host;
    }
    host.kind = HostKind::Domain;
    host.name = std::move(*ascii_domain);
    return host;
}

} // namespace norv
