/*
 * Turns a parsed Url record back into the texts of the web URL interface, and holds the table of
 * special schemes with their default ports. href joins scheme, credentials, host(), pathname(),
 * query and fragment. origin re-parses a blob URL's path to find the origin it wraps.
 */
#include "core/url.hpp"

#include <array>
#include <utility>

namespace norv {

namespace {

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> port;
};

// Searched linearly by find_special_scheme. file is special but has no default port, so
// default_port gives nullopt for it, as it does for an unknown scheme.
constexpr std::array<SpecialScheme, 6> SPECIAL_SCHEMES{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

const SpecialScheme* find_special_scheme(std::string_view scheme) {
    for (const SpecialScheme& special : SPECIAL_SCHEMES) {
        if (special.name == scheme) return &special;
    }
    return nullptr;
}

} // namespace

bool is_special_scheme(std::string_view scheme) { return find_special_scheme(scheme) != nullptr; }

std::optional<std::uint16_t> default_port(std::string_view scheme) {
    const SpecialScheme* special = find_special_scheme(scheme);
    return special ? special->port : std::nullopt;
}

bool Url::is_special() const { return is_special_scheme(m_scheme); }

std::string Url::href() const {
    std::string out = m_scheme + ":";
    if (m_host) {
        out += "//";
        if (includes_credentials()) {
            out += m_username;
            if (!m_password.empty()) out += ":" + m_password;
            out += '@';
        }
        out += host();
    } else if (!m_has_opaque_path && m_path.size() > 1 && m_path.front().empty()) {
        // Without this, a path starting with an empty segment would read back as a host.
        out += "/.";
    }
    out += pathname();
    // Unlike search(), a present but empty query still writes "?", so "x?" serialises with its
    // "?".
    if (m_query) out += "?" + *m_query;
    if (m_fragment) out += "#" + *m_fragment;
    return out;
}

std::string Url::protocol() const { return m_scheme + ":"; }

std::string Url::host() const {
    if (!m_host) return {};
    // m_port is absent for the scheme's default port, so no ":80" appears for an http URL naming
    // port 80.
    if (!m_port) return m_host->serialize();
    return m_host->serialize() + ":" + std::to_string(*m_port);
}

std::string Url::hostname() const { return m_host ? m_host->serialize() : std::string(); }

std::string Url::port() const { return m_port ? std::to_string(*m_port) : std::string(); }

std::string Url::pathname() const {
    // An opaque path is the single stored segment, written without a leading "/". A hierarchical
    // path ["a", "b"] gives "/a/b", and an empty one gives "".
    if (m_has_opaque_path) return m_path.empty() ? std::string() : m_path.front();
    std::string out;
    for (const std::string& segment : m_path) out += "/" + segment;
    return out;
}

std::string Url::search() const { return m_query && !m_query->empty() ? "?" + *m_query : std::string(); }

std::string Url::hash() const {
    return m_fragment && !m_fragment->empty() ? "#" + *m_fragment : std::string();
}

std::string Url::origin() const {
    if (m_scheme == "blob") {
        // A blob URL's origin is that of the http(s) URL it wraps.
        Result<Url> inner = parse_url(pathname());
        if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
        return "null";
    }
    if (m_scheme == "file" || !is_special()) return "null";
    return m_scheme + "://" + host();
}

} // namespace norv
