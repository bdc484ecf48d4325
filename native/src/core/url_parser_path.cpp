/*
 * Runs the file, path, query and fragment states of UrlParser's state machine, one code point at a
 * time. Each state method gets c, or END past the input, and either appends it to m_buffer or a
 * URL component, or switches m_state. Decrementing m_pointer lets the next state see the same code
 * point again. A path segment gathers in m_buffer until a separator, '?', '#' or END, when it is
 * pushed to m_url.m_path or, for a dot segment, dropped or turned into a call to shorten_path.
 * File URLs take host, path and query from m_base and keep a two-character drive letter as a path
 * segment.
 */
#include "core/url_parser.hpp"

#include "core/url_encoding.hpp"

namespace norv {

namespace {

bool is_ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// "C:" or "C|": a drive letter as Windows paths and old file URLs write it.
bool is_windows_drive_letter(std::string_view text) {
    return text.size() == 2 && is_ascii_alpha(text[0]) && (text[1] == ':' || text[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view text) {
    return is_windows_drive_letter(text) && text[1] == ':';
}

bool starts_with_windows_drive_letter(std::string_view text) {
    // After the two letters only the end, '/', '\\', '?' or '#' may follow, so "C:/x" counts and
    // "C:x" does not.
    if (text.size() < 2 || !is_windows_drive_letter(text.substr(0, 2))) return false;
    if (text.size() == 2) return true;
    const char third = text[2];
    return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool is_single_dot_segment(std::string_view segment) {
    return segment == "." || ascii_lowercase(segment) == "%2e";
}

bool is_double_dot_segment(std::string_view segment) {
    const std::string lower = ascii_lowercase(segment);
    // Each mix of '.' and "%2e" in either case counts, such as ".%2E" or "%2E%2E".
    return lower == ".." || lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

} // namespace

void UrlParser::shorten_path() {
    // A file URL never loses its drive letter to "..".
    if (m_url.m_scheme == "file" && m_url.m_path.size() == 1 &&
        is_normalized_windows_drive_letter(m_url.m_path.front()))
        return;
    // An empty path is left as it is.
    if (!m_url.m_path.empty()) m_url.m_path.pop_back();
}

Result<void> UrlParser::file_state(int c) {
    m_url.m_scheme = "file";
    m_url.m_host = norv::Host{};
    if (c == '/' || c == '\\') {
        m_state = State::FileSlash;
        return ok();
    }
    // Without a file base the code point is handed to the Path state, and the path starts empty.
    if (!m_base || m_base->m_scheme != "file") {
        m_state = State::Path;
        --m_pointer;
        return ok();
    }
    // The base supplies host, path and query: '?' then replaces the query, '#' keeps it, END keeps
    // everything, and any other code point drops it.
    m_url.m_host = m_base->m_host;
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
        // With base path [a, b], "x" drops b and gives [a, x]; a drive letter in the input clears
        // the base path instead.
        if (!starts_with_windows_drive_letter(rest())) shorten_path();
        else m_url.m_path.clear();
        m_state = State::Path;
        --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::file_slash_state(int c) {
    if (c == '/' || c == '\\') {
        m_state = State::FileHost;
        return ok();
    }
    if (m_base && m_base->m_scheme == "file") {
        m_url.m_host = m_base->m_host;
        if (!starts_with_windows_drive_letter(rest()) && !m_base->m_path.empty() &&
            is_normalized_windows_drive_letter(m_base->m_path.front()))
            m_url.m_path.push_back(m_base->m_path.front());
    }
    m_state = State::Path;
    --m_pointer;
    return ok();
}

Result<void> UrlParser::file_host_state(int c) {
    if (c != END && c != '/' && c != '\\' && c != '?' && c != '#') {
        m_buffer += static_cast<char>(c);
        return ok();
    }
    --m_pointer;
    if (is_windows_drive_letter(m_buffer)) {
        // "file://C:/x" names a drive, not a host: the buffer becomes the first path segment.
        m_state = State::Path;
        return ok();
    }
    if (m_buffer.empty()) {
        m_url.m_host = norv::Host{};
        m_state = State::PathStart;
        return ok();
    }
    Result<norv::Host> host = parse_host(m_buffer, false);
    if (!host) return make_error(host.error());
    if (host->kind == HostKind::Domain && host->name == "localhost") *host = norv::Host{};
    m_url.m_host = std::move(*host);
    // The drive-letter branch keeps m_buffer for the Path state; here it must be emptied before
    // the path begins.
    m_buffer.clear();
    m_state = State::PathStart;
    return ok();
}

Result<void> UrlParser::path_start_state(int c) {
    if (m_url.is_special()) {
        m_state = State::Path;
        // For special URLs a leading '/' or '\\' is consumed; for other URLs only '/' is.
        if (c != '/' && c != '\\') --m_pointer;
    } else if (c == '?') {
        m_url.m_query = std::string();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    } else if (c != END) {
        m_state = State::Path;
        if (c != '/') --m_pointer;
    }
    return ok();
}

Result<void> UrlParser::path_state(int c) {
    const bool separator = is_path_separator(c);
    if (c != END && !separator && c != '?' && c != '#') {
        const char byte = static_cast<char>(c);
        append_percent_encoded(m_buffer, std::string_view(&byte, 1), PercentEncodeSet::Path);
        return ok();
    }
    // With "a/b/.." at END, b is popped and an empty segment added, giving "a/"; in "a/../c" the
    // separator adds nothing.
    if (is_double_dot_segment(m_buffer)) {
        shorten_path();
        // "a/.." ends in a directory, so its path keeps a trailing empty segment.
        if (!separator) m_url.m_path.emplace_back();
    } else if (is_single_dot_segment(m_buffer)) {
        if (!separator) m_url.m_path.emplace_back();
    } else {
        // On a file URL, "C|" as the first segment is stored as "C:".
        if (m_url.m_scheme == "file" && m_url.m_path.empty() && is_windows_drive_letter(m_buffer)) m_buffer[1] = ':';
        m_url.m_path.push_back(m_buffer);
    }
    m_buffer.clear();
    if (c == '?') {
        m_url.m_query = std::string();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    }
    return ok();
}

Result<void> UrlParser::opaque_path_state(int c) {
    if (c == '?') {
        m_url.m_query = std::string();
        m_state = State::Query;
    } else if (c == '#') {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    } else if (c != END) {
        const char byte = static_cast<char>(c);
        // Writes into the first path element, so the opaque path must already hold one.
        append_percent_encoded(m_url.m_path.front(), std::string_view(&byte, 1), PercentEncodeSet::C0Control);
    }
    return ok();
}

Result<void> UrlParser::query_state(int c) {
    if (c != END && c != '#') {
        m_buffer += static_cast<char>(c);
        return ok();
    }
    // Special URLs also encode the apostrophe, which some servers would take for a quote.
    const PercentEncodeSet set = m_url.is_special() ? PercentEncodeSet::SpecialQuery : PercentEncodeSet::Query;
    // The whole query is encoded at once; every move to Query in this file sets m_query first,
    // since it is dereferenced here.
    append_percent_encoded(*m_url.m_query, m_buffer, set);
    m_buffer.clear();
    if (c == '#') {
        m_url.m_fragment = std::string();
        m_state = State::Fragment;
    }
    return ok();
}

Result<void> UrlParser::fragment_state(int c) {
    if (c != END) {
        const char byte = static_cast<char>(c);
        // Each byte is encoded as it comes; every move to Fragment in this file sets m_fragment
        // first.
        append_percent_encoded(*m_url.m_fragment, std::string_view(&byte, 1), PercentEncodeSet::Fragment);
    }
    return ok();
}

} // namespace norv
