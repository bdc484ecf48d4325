#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

bool iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// sequence.
std::string_view utf8_prefix(std::string_view text, std::size_t limit);

// The value of one hexadecimal digit, or -1 when `c` is none.
int hex_digit_value(char c);

} // namespace norv
