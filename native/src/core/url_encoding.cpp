/*
 * Percent-encodes and percent-decodes URL text byte by byte, and repairs ill-formed UTF-8. The
 * private set tests are nested, each calling the one below and adding its own bytes.
 * is_in_percent_encode_set picks among them after first encoding every byte outside printable
 * ASCII. append_percent_encoded and percent_encode apply that test to a whole string.
 */
#include "core/url_encoding.hpp"

#include "core/text.hpp"

namespace norv {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

bool in_query_set(unsigned char byte) {
    return byte == ' ' || byte == '"' || byte == '#' || byte == '<' || byte == '>';
}

bool in_path_set(unsigned char byte) {
    return in_query_set(byte) || byte == '?' || byte == '`' || byte == '{' || byte == '}';
}

bool in_userinfo_set(unsigned char byte) {
    return in_path_set(byte) || byte == '/' || byte == ':' || byte == ';' || byte == '=' || byte == '@' ||
           (byte >= '[' && byte <= '^') || byte == '|';
}

bool in_component_set(unsigned char byte) {
    return in_userinfo_set(byte) || (byte >= '$' && byte <= '&') || byte == '+' || byte == ',';
}

} // namespace

bool is_in_percent_encode_set(unsigned char byte, PercentEncodeSet set) {
    // Bytes below 0x20 and from 0x7F up are encoded in every set, which is why C0Control needs no
    // further test.
    if (byte < 0x20 || byte > 0x7E)
        return true;
    switch (set) {
    case PercentEncodeSet::C0Control:
        return false;
    case PercentEncodeSet::Fragment:
        return byte == ' ' || byte == '"' || byte == '<' || byte == '>' || byte == '`';
    case PercentEncodeSet::Query:
        return in_query_set(byte);
    case PercentEncodeSet::SpecialQuery:
        return in_query_set(byte) || byte == '\'';
    case PercentEncodeSet::Path:
        return in_path_set(byte);
    case PercentEncodeSet::Userinfo:
        return in_userinfo_set(byte);
    case PercentEncodeSet::Component:
        return in_component_set(byte);
    case PercentEncodeSet::FormUrlencoded:
        return in_component_set(byte) || byte == '!' || (byte >= '\'' && byte <= ')') || byte == '~';
    }
    // Reached only by a value outside the enumerators; such a byte is then encoded.
    return true;
}

void append_percent_encoded(std::string& out, std::string_view bytes, PercentEncodeSet set,
                            bool space_as_plus) {
    for (char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (space_as_plus && byte == ' ') {
            out += '+';
        } else if (is_in_percent_encode_set(byte, set)) {
            out += '%';
            // High nibble, then low nibble: 0xC3 becomes "%C3", and a space in the path set
            // becomes "%20".
            out += HEX_DIGITS[byte >> 4];
            out += HEX_DIGITS[byte & 0x0F];
        } else {
            out += ch;
        }
    }
}

std::string percent_encode(std::string_view bytes, PercentEncodeSet set, bool space_as_plus) {
    std::string out;
    out.reserve(bytes.size());
    append_percent_encoded(out, bytes, set, space_as_plus);
    return out;
}

std::string percent_decode(std::string_view input) {
    std::string out;
    out.reserve(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        // A "%" with fewer than two characters after it, or with a non-hex character among them,
        // is copied as it is, so "%4" at the end and "%zz" survive unchanged.
        if (input[i] == '%' && i + 2 < input.size()) {
            const int high = hex_digit_value(input[i + 1]);
            const int low = hex_digit_value(input[i + 2]);
            if (high >= 0 && low >= 0) {
                // "%4a" gives 4 * 16 + 10 = 74, since lower-case hex digits count too.
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += input[i];
    }
    return out;
}

std::string utf8_decode_lossy(std::string_view bytes) {
    static constexpr char REPLACEMENT[] = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        // The number of continuation bytes and the allowed range of the first one, which
        // excludes overlong forms, surrogates and values above U+10FFFF.
        std::size_t needed = 0;
        unsigned char lower = 0x80;
        unsigned char upper = 0xBF;
        // C0, C1, F5 to FF and stray continuation bytes are never lead bytes; each falls to the
        // single replacement below.
        if (lead >= 0xC2 && lead <= 0xDF) {
            needed = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            needed = 2;
            if (lead == 0xE0)
                lower = 0xA0;
            if (lead == 0xED)
                upper = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            needed = 3;
            if (lead == 0xF0)
                lower = 0x90;
            if (lead == 0xF4)
                upper = 0x8F;
        } else {
            out += REPLACEMENT;
            ++i;
            continue;
        }
        std::size_t seen = 0;
        // Stops at the end of the text with seen still short, so a sequence cut off by the end
        // becomes one U+FFFD.
        while (seen < needed && i + 1 + seen < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + 1 + seen]);
            if (next < lower || next > upper)
                break;
            // Only the first continuation byte has a narrowed range; later ones take the full 80
            // to BF.
            lower = 0x80;
            upper = 0xBF;
            ++seen;
        }
        if (seen == needed) {
            out.append(bytes.substr(i, needed + 1));
        } else {
            // The bytes read so far form one maximal invalid subsequence; the byte that broke it
            // starts afresh.
            out += REPLACEMENT;
        }
        // Skipping only the lead and the accepted bytes leaves the breaking byte to be read again:
        // E2 28 gives U+FFFD, then 0x28 as itself.
        i += seen + 1;
    }
    return out;
}

bool is_ascii(std::string_view text) {
    for (char ch : text) {
        if (static_cast<unsigned char>(ch) >= 0x80)
            return false;
    }
    return true;
}

std::string ascii_lowercase(std::string_view text) {
    std::string out(text);
    for (char& ch : out) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    return out;
}

} // namespace norv
