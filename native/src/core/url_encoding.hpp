#pragma once

#include <string>
#include <string_view>

namespace norv {

// The byte sets that decide which characters a URL component keeps as they are and which it
// writes as "%XX". Each set contains the one before it, except that the special-query set adds
// only the apostrophe to the query set and the path set builds on the query set.
enum class PercentEncodeSet {
    C0Control,
    Fragment,
    Query,
    SpecialQuery,
    Path,
    Userinfo,
    Component,
    FormUrlencoded,
};

// True when the byte must be percent-encoded in the given set. Every byte from 0x7F up is in
// every set, so the bytes of a UTF-8 sequence are always encoded one by one.
bool is_in_percent_encode_set(unsigned char byte, PercentEncodeSet set);

// Appends `bytes` to `out`, writing each byte of the set as "%XX" with upper-case hex digits.
// With `space_as_plus`, a space becomes "+" instead (form encoding).
void append_percent_encoded(std::string& out, std::string_view bytes, PercentEncodeSet set,
                            bool space_as_plus = false);

std::string percent_encode(std::string_view bytes, PercentEncodeSet set, bool space_as_plus = false);

// Replaces every "%XX" whose two characters are hex digits by the byte they name; any other
// "%" stays as it is. The result is bytes and need not be valid UTF-8.
std::string percent_decode(std::string_view input);

// Makes arbitrary bytes valid UTF-8 the way a UTF-8 decoder reading them would: each maximal
// invalid subsequence becomes U+FFFD. A byte order mark is kept as a character.
std::string utf8_decode_lossy(std::string_view bytes);

bool is_ascii(std::string_view text);
std::string ascii_lowercase(std::string_view text);

} // namespace norv
