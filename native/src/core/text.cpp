#include "core/text.hpp"

#include "core/url_encoding.hpp"

namespace norv {

namespace {
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
} // namespace

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lower(c);
    }
    return out;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string_view utf8_prefix(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    // A character takes at most four bytes, so it began at most three bytes before the
    // limit; a longer run of continuation bytes is not UTF-8 and is cut where it stands.
    std::size_t end = limit;
    while (end > 0 && limit - end < 3 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        end = limit;
    }
    return text.substr(0, end);
}

namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";
constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Control characters as shown: C0 and DEL as single bytes, C1 as C2 80 to C2 9F.
std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\t' || byte == '\n' || byte == '\r') {
            out += ' ';
        } else if (byte < 0x20 || byte == 0x7F) {
            out += REPLACEMENT;
        } else if (byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out += REPLACEMENT;
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

} // namespace

std::string shown_text(std::string_view text, std::size_t max_bytes) {
    // What lies past the cap is never shown, and a text changed here only grows.
    const bool longer = text.size() > max_bytes;
    std::string shown = without_controls(utf8_decode_lossy(utf8_prefix(text, max_bytes)));
    if (!longer && shown.size() <= max_bytes) {
        return shown;
    }
    shown.resize(utf8_prefix(shown, max_bytes - ELLIPSIS.size()).size());
    return shown + std::string(ELLIPSIS);
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace norv
