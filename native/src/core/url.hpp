#pragma once

#include "core/result.hpp"
#include "core/url_host.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// A URL as the WHATWG URL Standard's basic parser produces it. The record accessors give the
// parsed parts; the accessors named after the web's URL interface (href, protocol, host,
// hostname, port, pathname, search, hash, origin) give the texts a browser shows for them.
class Url {
public:
    // The lower-case scheme, without ":".
    const std::string& scheme() const { return m_scheme; }
    // The user name and password, percent-encoded; empty when absent.
    const std::string& username() const { return m_username; }
    const std::string& password() const { return m_password; }
    // No host at all (as in "mailto:" or "data:" URLs) is nullopt, which differs from the
    // empty host of "file:///x".
    const std::optional<Host>& host_record() const { return m_host; }
    // Absent when the URL names no port or names its scheme's default port.
    std::optional<std::uint16_t> port_number() const { return m_port; }
    // A URL with an opaque path ("mailto:a@b") holds it as the single segment.
    const std::vector<std::string>& path_segments() const { return m_path; }
    bool has_opaque_path() const { return m_has_opaque_path; }
    // The query and fragment without "?" and "#"; nullopt differs from empty ("x?" has an
    // empty query).
    const std::optional<std::string>& query() const { return m_query; }
    const std::optional<std::string>& fragment() const { return m_fragment; }

    bool is_special() const;
    bool includes_credentials() const { return !m_username.empty() || !m_password.empty(); }

    // The whole URL serialised.
    std::string href() const;
    // The scheme followed by ":".
    std::string protocol() const;
    // The serialised host and, when there is one, ":" and the port.
    std::string host() const;
    // The serialised host alone; empty when the URL has none.
    std::string hostname() const;
    // The port in decimal; empty when absent.
    std::string port() const;
    std::string pathname() const;
    // "?" and the query, or empty when the query is absent or empty; likewise "#" and the
    // fragment for hash.
    std::string search() const;
    std::string hash() const;
    // The origin's serialisation: "scheme://host[:port]" for http, https, ws, wss and ftp (and
    // blob URLs wrapping an http or https URL); "null" for every other URL.
    std::string origin() const;

    bool operator==(const Url&) const = default;

private:
    friend class UrlParser;

    std::string m_scheme;
    std::string m_username;
    std::string m_password;
    std::optional<Host> m_host;
    std::optional<std::uint16_t> m_port;
    std::vector<std::string> m_path;
    bool m_has_opaque_path = false;
    std::optional<std::string> m_query;
    std::optional<std::string> m_fragment;
};

// Parses an absolute URL. The text is read as UTF-8; invalid sequences count as U+FFFD. On
// failure the error is a short description of the fault, such as "invalid port number".
Result<Url> parse_url(std::string_view input);

// Parses a URL that may be relative to `base`.
Result<Url> parse_url(std::string_view input, const Url& base);

// True for the schemes the parser treats specially: ftp, file, http, https, ws and wss.
bool is_special_scheme(std::string_view scheme);

// The default port of a special scheme; nullopt for file and for other schemes.
std::optional<std::uint16_t> default_port(std::string_view scheme);

} // namespace norv
