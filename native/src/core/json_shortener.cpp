#include "core/json_shortener.hpp"

namespace norv {

namespace {
constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
} // namespace

JsonStringShortener::JsonStringShortener(std::size_t max_string_bytes) : m_max(max_string_bytes) {}

void JsonStringShortener::feed(std::string_view piece, std::string& out) {
    std::size_t i = 0;
    while (i < piece.size()) {
        if (!m_in_string) {
            // Outside strings everything is kept; find the next string's opening quote.
            const std::size_t quote = piece.find('"', i);
            const std::size_t end = quote == std::string_view::npos ? piece.size() : quote + 1;
            out.append(piece.substr(i, end - i));
            i = end;
            if (quote != std::string_view::npos) {
                m_in_string = true;
                m_dropping = false;
                m_escape_left = 0;
                m_kept = 0;
            }
            continue;
        }
        if (m_dropping && m_escape_left == 0) {
            // The rest of a cut string matters only for where it ends.
            const std::size_t next = piece.find_first_of("\"\\", i);
            if (next == std::string_view::npos) {
                return;
            }
            i = next;
        }
        const char c = piece[i++];
        if (m_escape_left > 0) {
            if (m_escape_started) {
                m_escape_started = false;
                m_escape_left = c == 'u' ? 4 : 0;
            } else {
                --m_escape_left;
            }
            if (!m_dropping) {
                out.push_back(c);
                ++m_kept;
            }
            continue;
        }
        if (c == '"') {
            m_in_string = false;
            out.push_back(c);
            continue;
        }
        if (m_dropping) {
            if (c == '\\') {
                m_escape_left = 1;
                m_escape_started = true;
            }
            continue;
        }
        // A new character or escape begins here: the only places a string is cut (or past a
        // run of continuation bytes longer than any character, which is not UTF-8 anyway).
        if (m_kept >= m_max && (!is_continuation(c) || m_kept >= m_max + 3)) {
            m_dropping = true;
            out.append(ELLIPSIS);
            if (c == '\\') {
                m_escape_left = 1;
                m_escape_started = true;
            }
            continue;
        }
        if (c == '\\') {
            m_escape_left = 1;
            m_escape_started = true;
        }
        out.push_back(c);
        ++m_kept;
    }
}

} // namespace norv
