#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

// Passes a JSON text through piece by piece as it arrives, keeping of each string its first
// `max_string_bytes` bytes, cut before a character or an escape and ended with "…", and
// dropping the rest of it. One long text then costs a bounded read no more than that, so the
// records after it are still read. The text out is valid JSON wherever the text in is, and
// is the text in, byte for byte, when no string is longer. Pieces may be split anywhere.
class JsonStringShortener {
public:
    explicit JsonStringShortener(std::size_t max_string_bytes);

    void feed(std::string_view piece, std::string& out);

private:
    std::size_t m_max;
    bool m_in_string = false;
    bool m_dropping = false;
    // Bytes of the current escape still to come: 1 after a backslash, 4 after "\u".
    int m_escape_left = 0;
    bool m_escape_started = false;
    std::size_t m_kept = 0;
};

} // namespace norv
