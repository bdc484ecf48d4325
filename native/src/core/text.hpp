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

// A text of outside origin as the desktop shows it in a notice, a tray menu line or a tooltip:
// ill-formed UTF-8 read as U+FFFD; a tab or line break as a blank and every other control
// character (NUL among them, which would end the text where the desktop reads it) as U+FFFD;
// and, when that is longer than `max_bytes`, cut at a character boundary and ended with "…"
// within them. Only the start of a long text is looked at. `max_bytes` is at least 3.
std::string shown_text(std::string_view text, std::size_t max_bytes);

// The value of one hexadecimal digit, or -1 when `c` is none.
int hex_digit_value(char c);

} // namespace norv
