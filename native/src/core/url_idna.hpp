#pragma once

#include "core/result.hpp"

#include <string>
#include <string_view>

namespace norv {

// Converts a domain to the ASCII form used in URLs: Unicode IDNA processing with the URL
// parser's settings (non-transitional, hyphen and DNS length rules off, bidi and joiner rules
// on, STD3 rules off). Pure ASCII names without "xn--" labels are only lower-cased; other
// labels are mapped, normalised, checked and punycode-encoded by libidn2, and every "xn--"
// label is checked to decode to a valid name. `domain` must be valid UTF-8. The result may
// still hold characters a host may not contain; the host parser rejects those.
Result<std::string> domain_to_ascii(std::string_view domain);

} // namespace norv
