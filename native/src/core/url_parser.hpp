#pragma once

#include "core/url.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace norv {

// The state machine of the basic URL parser. One instance parses one input, walking it one
// byte at a time: every delimiter is ASCII, and the bytes of other UTF-8 characters are only
// ever copied or percent-encoded one by one, which gives the same result as walking code points.
class UrlParser {
public:
    UrlParser(std::string_view input, const Url* base);

    Result<Url> run();

private:
    enum class State {
        SchemeStart,
        Scheme,
        NoScheme,
        SpecialRelativeOrAuthority,
        PathOrAuthority,
        Relative,
        RelativeSlash,
        SpecialAuthoritySlashes,
        SpecialAuthorityIgnoreSlashes,
        Authority,
        Host,
        Port,
        File,
        FileSlash,
        FileHost,
        PathStart,
        Path,
        OpaquePath,
        Query,
        Fragment,
    };

    // The code point past the end of the input.
    static constexpr int END = -1;

    Result<void> step(int c);

    // url_parser.cpp: scheme, relative and authority states.
    Result<void> scheme_start_state(int c);
    Result<void> scheme_state(int c);
    Result<void> no_scheme_state(int c);
    Result<void> special_relative_or_authority_state(int c);
    Result<void> path_or_authority_state(int c);
    Result<void> relative_state(int c);
    Result<void> relative_slash_state(int c);
    Result<void> special_authority_slashes_state(int c);
    Result<void> special_authority_ignore_slashes_state(int c);
    Result<void> authority_state(int c);
    Result<void> host_state(int c);
    Result<void> port_state(int c);

    // url_parser_path.cpp: file, path, query and fragment states.
    Result<void> file_state(int c);
    Result<void> file_slash_state(int c);
    Result<void> file_host_state(int c);
    Result<void> path_start_state(int c);
    Result<void> path_state(int c);
    Result<void> opaque_path_state(int c);
    Result<void> query_state(int c);
    Result<void> fragment_state(int c);

    bool remaining_starts_with(std::string_view prefix) const;
    // The input from the current byte to the end.
    std::string_view rest() const;
    // A slash, or a backslash in a special URL.
    bool is_path_separator(int c) const;
    void shorten_path();
    void copy_authority_from_base();

    std::string m_input;
    const Url* m_base;
    Url m_url;
    State m_state = State::SchemeStart;
    std::string m_buffer;
    std::ptrdiff_t m_pointer = 0;
    bool m_at_sign_seen = false;
    bool m_inside_brackets = false;
    bool m_password_token_seen = false;
};

} // namespace norv
