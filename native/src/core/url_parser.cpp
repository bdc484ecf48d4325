/*
 * Drives the URL parser's state machine over one input. The constructor cleans the input. run then
 * feeds step one byte at a time, as an unsigned value, and finally END, and step passes it to the
 * handler for m_state. Handlers build m_url and collect text in m_buffer. They steer the walk by
 * moving m_pointer: decrementing it makes the next state see the same byte again, incrementing it
 * skips one byte, and setting it to -1 restarts the input. Hosts go to parse_host before control
 * moves on to the path, query and fragment states.
 */
#include "core/url_parser.hpp"

#include "core/url_encoding.hpp"

#include <algorithm>

namespace norv {

namespace {

// These take int so that END (-1) is never taken for a letter or a digit.
bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
char to_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// Leading and trailing C0 controls and spaces are dropped, and tabs and newlines anywhere are
// ignored, as browsers do with addresses pasted from elsewhere.
std::string clean_input(std::string_view input) {
    // Trimming compares raw bytes, so every byte up to 0x20 is dropped at either end, while tabs,
    // line feeds and carriage returns are removed from the middle too: " a\tb\n" becomes "ab".
    std::size_t start = 0;
    std::size_t end = input.size();
    while (start < end && static_cast<unsigned char>(input[start]) <= 0x20) ++start;
    while (end > start && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    std::string cleaned;
    cleaned.reserve(end - start);
    for (char c : input.substr(start, end - start)) {
        if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
    }
    return utf8_decode_lossy(cleaned);
}

} // namespace

// The base is only pointed to and is read during run, so it must outlive that call. m_input owns
// the cleaned copy that every state indexes.
UrlParser::UrlParser(std::string_view input, const Url* base) : m_input(clean_input(input)), m_base(base) {}

Result<Url> UrlParser::run() {
    const auto size = static_cast<std::ptrdiff_t>(m_input.size());
    // The loop stops only after a step at or past the end, so END is delivered at least once, and
    // again whenever a state steps back from it. Example: host_state at END moves the pointer to
    // size-1, the increment brings it back to size, and PathStart also sees END. A pointer set to
    // -1 becomes 0 here.
    while (true) {
        const int c = m_pointer < size ? static_cast<unsigned char>(m_input[static_cast<std::size_t>(m_pointer)]) : END;
        Result<void> stepped = step(c);
        if (!stepped) return make_error(stepped.error());
        if (m_pointer >= size) break;
        ++m_pointer;
    }
    // m_url is moved out, so a parser yields its full result only once.
    return std::move(m_url);
}

Result<void> UrlParser::step(int c) {
    switch (m_state) {
    case State::SchemeStart: return scheme_start_state(c);
    case State::Scheme: return scheme_state(c);
    case State::NoScheme: return no_scheme_state(c);
    case State::SpecialRelativeOrAuthority: return special_relative_or_authority_state(c);
    case State::PathOrAuthority: return path_or_authority_state(c);
    case State::Relative: return relative_state(c);
    case State::RelativeSlash: return relative_slash_state(c);
    case State::SpecialAuthoritySlashes: return special_authority_slashes_state(c);
    case State::SpecialAuthorityIgnoreSlashes: return special_authority_ignore_slashes_state(c);
    case State::Authority: return authority_state(c);
    case State::Host: return host_state(c);
    case State::Port: return port_state(c);
    case State::File: return file_state(c);
    case State::FileSlash: return file_slash_state(c);
    case State::FileHost: return file_host_state(c);
    case State::PathStart: return path_start_state(c);
    case State::Path: return path_state(c);
    case State::OpaquePath: return opaque_path_state(c);
    case State::Query: return query_state(c);
    case State::Fragment: return fragment_state(c);
    }
    // Reached only for values outside the enum.
    return ok();
}

bool UrlParser::remaining_starts_with(std::string_view prefix) const {
    // At END the pointer equals the size, so next is past the input and the test fails without
    // reading out of range.
    const auto next = static_cast<std::size_t>(m_pointer + 1);
    return next <= m_input.size() && std::string_view(m_input).substr(next).starts_with(prefix);
}

std::string_view UrlParser::rest() const {
    // Clamped so that the view is empty at END.
    const auto at = std::min(static_cast<std::size_t>(m_pointer), m_input.size());
    return std::string_view(m_input).substr(at);
}

// Reads the scheme already stored in m_url; relative_state sets it from the base before it tests a
// separator.
bool UrlParser::is_path_separator(int c) const { return c == '/' || (c == '\\' && m_url.is_special()); }

// Needs m_base; only the relative states call it, and those are reached only when a base exists.
void UrlParser::copy_authority_from_base() {
    m_url.m_username = m_base->m_username;
    m_url.m_password = m_base->m_password;
    m_url.m_host = m_base->m_host;
    m_url.m_port = m_base->m_port;
}

Result<void> UrlParser::scheme_start_state(int c) {
    if (is_ascii_alpha(c)) {
        m_buffer += to_lower(c);
        m_state = State::Scheme;
    } else {
        m_state = State::NoScheme;
        // The same byte is read again in NoScheme, which requires a base.
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::scheme_state(int c) {
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
        m_buffer += to_lower(c);
        return ok();
    }
    if (c != ':') {
        // Not a scheme after all: read the whole input again as a relative URL.
        m_buffer.clear();
        m_state = State::NoScheme;
        m_pointer = -1;
        return ok();
    }
    m_url.m_scheme = std::move(m_buffer);
    // m_buffer is cleared because the contents of a moved-from string are unspecified.
    m_buffer.clear();
    // A special scheme equal to the base's may still be relative ("http:foo" against an http
    // base). A non-special scheme followed by "/" skips that slash and checks for a second one.
    // Anything else makes an opaque path with one empty segment, as in "mailto:x".
    if (m_url.m_scheme == "file") {
        m_state = State::File;
    } else if (m_url.is_special() && m_base && m_base->m_scheme == m_url.m_scheme) {
        m_state = State::SpecialRelativeOrAuthority;
    } else if (m_url.is_special()) {
        m_state = State::SpecialAuthoritySlashes;
    } else if (remaining_starts_with("/")) {
        m_state = State::PathOrAuthority;
        ++m_pointer;
    } else {
        m_url.m_path = {std::string()};
        m_url.m_has_opaque_path = true;
        m_state = State::OpaquePath;
    }
    return ok();
}

Result<void> UrlParser::no_scheme_state(int c) {
    // Only a fragment can be resolved against a base with an opaque path; the '#' is consumed here
    // and not read again.
    if (!m_base) return make_error("relative URL without a base");
    if (m_base->m_has_opaque_path && c != '#') return make_error("relative URL with a base that cannot hold paths");
    if (m_base->m_has_opaque_path) {
        m_url.m_scheme = m_base->m_scheme;
        m_url.m_path = m_base->m_path;
        m_url.m_has_opaque_path = true;
        m_url.m_query = m_base->m_query;
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    } else {
        m_state = m_base->m_scheme == "file" ? State::File : State::Relative;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::special_relative_or_authority_state(int c) {
    // On "//" both slashes are skipped: this one now, the next one by the increment in run.
    if (c == '/' && remaining_starts_with("/")) {
        m_state = State::SpecialAuthorityIgnoreSlashes;
        ++m_pointer;
    } else {
        m_state = State::Relative;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::path_or_authority_state(int c) {
    if (c == '/') {
        m_state = State::Authority;
    } else {
        m_state = State::Path;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::relative_state(int c) {
    m_url.m_scheme = m_base->m_scheme;
    if (is_path_separator(c)) {
        m_state = State::RelativeSlash;
        return ok();
    }
    // Any byte other than a separator keeps the base's authority, path and query. '?' replaces the
    // query and '#' keeps it. END leaves a copy of the base without its fragment. Any other byte
    // drops the query, shortens the path and is read again in Path.
    copy_authority_from_base();
    m_url.m_path = m_base->m_path;
    m_url.m_query = m_base->m_query;
    if (c == '?') {
        m_url.m_query = std::string();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    } else if (c != END) {
        m_url.m_query.reset();
        shorten_path();
        m_state = State::Path;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::relative_slash_state(int c) {
    // In a special URL a second "/" or "\" starts an authority; in other URLs only "/" does.
    // Anything else is an absolute path that keeps the base's host.
    if (m_url.is_special() && (c == '/' || c == '\\')) {
        m_state = State::SpecialAuthorityIgnoreSlashes;
    } else if (c == '/') {
        m_state = State::Authority;
    } else {
        copy_authority_from_base();
        m_state = State::Path;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::special_authority_slashes_state(int c) {
    m_state = State::SpecialAuthorityIgnoreSlashes;
    // Without "//" the byte is read again, so "http:x" and "http:/x" still reach the authority.
    if (c == '/' && remaining_starts_with("/")) ++m_pointer;
    else --m_pointer;
    return ok();
}

Result<void> UrlParser::special_authority_ignore_slashes_state(int c) {
    // Any number of slashes and backslashes is skipped.
    if (c != '/' && c != '\\') {
        m_state = State::Authority;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::authority_state(int c) {
    if (c == '@') {
        // Only the last "@" ends the user information; earlier ones belong to it.
        if (m_at_sign_seen) m_buffer.insert(0, "%40");
        m_at_sign_seen = true;
        for (char byte : m_buffer) {
            // Only the first ':' across all the user information splits user from password; later
            // colons are encoded into the password.
            if (byte == ':' && !m_password_token_seen) {
                m_password_token_seen = true;
                continue;
            }
            std::string& target = m_password_token_seen ? m_url.m_password : m_url.m_username;
            append_percent_encoded(target, std::string_view(&byte, 1), PercentEncodeSet::Userinfo);
        }
        m_buffer.clear();
    } else if (c == END || c == '?' || c == '#' || is_path_separator(c)) {
        if (m_at_sign_seen && m_buffer.empty()) return make_error("empty host");
        // Read the text after the user information again, as the host.
        m_pointer -= static_cast<std::ptrdiff_t>(m_buffer.size()) + 1;
        m_buffer.clear();
        m_state = State::Host;
    } else {
        m_buffer += static_cast<char>(c);
    }
    return ok();
}

Result<void> UrlParser::host_state(int c) {
    // Colons inside "[...]" belong to an IPv6 address, not to a port.
    if (c == ':' && !m_inside_brackets) {
        if (m_buffer.empty()) return make_error("empty host");
        Result<norv::Host> host = parse_host(m_buffer, !m_url.is_special());
        if (!host) return make_error(host.error());
        m_url.m_host = std::move(*host);
        m_buffer.clear();
        m_state = State::Port;
    } else if (c == END || c == '?' || c == '#' || is_path_separator(c)) {
        --m_pointer;
        if (m_url.is_special() && m_buffer.empty()) return make_error("empty host");
        Result<norv::Host> host = parse_host(m_buffer, !m_url.is_special());
        if (!host) return make_error(host.error());
        m_url.m_host = std::move(*host);
        m_buffer.clear();
        m_state = State::PathStart;
    } else {
        if (c == '[') m_inside_brackets = true;
        if (c == ']') m_inside_brackets = false;
        m_buffer += static_cast<char>(c);
    }
    return ok();
}

Result<void> UrlParser::port_state(int c) {
    if (is_ascii_digit(c)) {
        m_buffer += static_cast<char>(c);
        return ok();
    }
    if (c != END && c != '?' && c != '#' && !is_path_separator(c)) return make_error("invalid port number");
    if (!m_buffer.empty()) {
        // Leading zeros are allowed, so the digits are summed with a cap rather than limited
        // in number.
        std::uint32_t port = 0;
        // The min keeps the running value at most 70000, so port*10+9 cannot overflow, and any
        // long number ends above 65535. "000080" gives 80, while "99999" gives 70000 and fails.
        for (char digit : m_buffer) port = std::min<std::uint32_t>(port * 10 + static_cast<std::uint32_t>(digit - '0'), 70000);
        if (port > 65535) return make_error("port number out of range");
        const auto number = static_cast<std::uint16_t>(port);
        if (default_port(m_url.m_scheme) == number) m_url.m_port.reset();
        else m_url.m_port = number;
        m_buffer.clear();
    }
    m_state = State::PathStart;
    --m_pointer;
    return ok();
}

// Without a base, any input that lacks a scheme fails in NoScheme.
Result<Url> parse_url(std::string_view input) { return UrlParser(input, nullptr).run(); }

// The base is only borrowed for the duration of the call.
Result<Url> parse_url(std::string_view input, const Url& base) { return UrlParser(input, &base).run(); }

} // namespace norv
