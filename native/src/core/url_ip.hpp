#pragma once

#include "core/result.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace norv {

// The eight 16-bit pieces of an IPv6 address, most significant first.
using Ipv6Address = std::array<std::uint16_t, 8>;

// Parses the IPv4 forms a URL host may take: one to four parts separated by ".", each decimal,
// octal (leading "0") or hexadecimal (leading "0x"), the last part filling the remaining bytes.
Result<std::uint32_t> parse_ipv4(std::string_view input);

// True when the host's last label is a number, so that the host must be read as IPv4.
bool ends_in_number(std::string_view input);

// Parses the text between the brackets of an IPv6 host, "::" compression and a trailing
// dotted IPv4 part included.
Result<Ipv6Address> parse_ipv6(std::string_view input);

std::string serialize_ipv4(std::uint32_t address);

// The canonical form: lower-case hex, no leading zeros, and the first longest run of two or
// more zero pieces written as "::". No brackets.
std::string serialize_ipv6(const Ipv6Address& address);

} // namespace norv
