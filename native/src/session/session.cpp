/*
 * Turns stored OAuth token records into the session the page reads and the status it hears, and
 * keeps both in the app's shared state. The user id comes from the access token's JWT payload,
 * read with a strict base64url decoder. Sign-in, renewal, failure and sign-out each update
 * SessionState or AuthState and then emit "cloud-auth-changed", followed by "session-changed"
 * where the session moved. A renewal takes a ticket from the sign-out counter first and applies
 * only while that counter is unchanged.
 */
#include "session/session.hpp"

#include <array>
#include <optional>

namespace norv {

namespace {

// Maps one base64url character to its 6-bit value: 'A'-'Z' give 0-25, 'a'-'z' 26-51, '0'-'9'
// 52-61, '-' 62 and '_' 63. Any other character, "=" included, gives -1.
int base64url_digit(char c) {
    if (c >= 'A' && c <= 'Z') {
        return c - 'A';
    }
    if (c >= 'a' && c <= 'z') {
        return c - 'a' + 26;
    }
    if (c >= '0' && c <= '9') {
        return c - '0' + 52;
    }
    if (c == '-') {
        return 62;
    }
    if (c == '_') {
        return 63;
    }
    return -1;
}

// Unpadded URL-safe base64, strictly: no "=", no foreign characters, no impossible length
// and no stray bits in the last character, so one token has exactly one reading.
std::optional<std::string> decode_base64url(std::string_view text) {
    // A remainder of 1 leaves a lone 6-bit character, too few for a byte; remainders 2 and 3 yield
    // one and two final bytes.
    if (text.size() % 4 == 1) {
        return std::nullopt;
    }
    std::string out;
    std::uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int digit = base64url_digit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | static_cast<std::uint32_t>(digit);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // The unused low bits of the last character must be zero. "QQ" gives the byte 'A' and leaves
    // 0000; "QR" would give the same byte but leaves 0001, so it is refused.
    if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) {
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::string> user_id_from_jwt(std::string_view token) {
    std::array<std::string_view, 3> segments;
    std::size_t count = 0;
    std::size_t start = 0;
    // At most three segments are stored; meeting a fourth returns nothing before storing it, and
    // fewer than three fail below. Empty segments, as in "a..c", still count.
    while (true) {
        std::size_t dot = token.find('.', start);
        if (count == segments.size()) {
            return std::nullopt;
        }
        // With no further dot the length is npos, which substr reads as the rest of the token.
        segments[count++] = token.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (count != 3) {
        return std::nullopt;
    }
    // Only the payload is decoded; the header and signature segments are never examined.
    auto payload = decode_base64url(segments[1]);
    if (!payload) {
        return std::nullopt;
    }
    // Where "sub" repeats, the parser keeps the last one.
    auto claims = parse_json(*payload);
    if (!claims || !claims->is_object()) {
        return std::nullopt;
    }
    auto sub = claims->find("sub");
    if (sub == claims->end() || !sub->is_string()) {
        return std::nullopt;
    }
    return sub->get<std::string>();
}

Session session_from_tokens(const OAuthTokens& tokens) {
    Session session;
    session.access_token = tokens.access_token;
    session.expires_at = tokens.expires_at;
    // A token whose subject cannot be read gives an empty user id instead of failing the session.
    session.user.id = user_id_from_jwt(tokens.access_token).value_or("");
    session.user.email = tokens.user_email.value_or("");
    // These two are fixed values, not taken from the record.
    session.user.email_verified = true;
    session.user.created_at = "";
    return session;
}

OrderedJson session_json(const Session& session) {
    OrderedJson user = OrderedJson::object();
    user["id"] = session.user.id;
    user["email"] = session.user.email;
    user["email_verified"] = session.user.email_verified;
    user["created_at"] = session.user.created_at;
    OrderedJson out = OrderedJson::object();
    out["access_token"] = session.access_token;
    out["expires_at"] = session.expires_at;
    out["user"] = std::move(user);
    return out;
}

std::string write_session_json(const std::optional<Session>& session) {
    return session ? to_json_text(session_json(*session)) : "null";
}

OrderedJson cloud_auth_status_json(const CloudAuthStatus& status) {
    OrderedJson out = OrderedJson::object();
    if (std::holds_alternative<AuthDisconnected>(status)) {
        out["type"] = "Disconnected";
    } else if (const auto* connected = std::get_if<AuthConnected>(&status)) {
        out["type"] = "Connected";
        out["email"] = connected->email;
        out["provider"] = connected->provider;
        out["expires_at"] = connected->expires_at;
    } else {
        out["type"] = "Error";
        out["message"] = std::get<AuthError>(status).message;
    }
    return out;
}

void set_session(App& app, Session session) { app.state<SessionState>().session.set(std::move(session)); }

void clear_session(App& app) { app.state<SessionState>().session.set(std::nullopt); }

void emit_cloud_auth_changed(App& app, const CloudAuthStatus& status) {
    // Sent as built, so "type" leads and the members follow in their fixed order.
    app.emit("cloud-auth-changed", cloud_auth_status_json(status));
}

// No page listens to this event yet (the page follows "cloud-auth-changed"); it stays for pages
// that only need to know that the session moved.
void emit_session_changed(App& app) { app.emit("session-changed", Json(nullptr)); }

// After the page's first session read it is known to be listening, so a failure is marked unheard
// only before that read.
void announce_failure(App& app, const AuthError& failure) {
    auto& auth = app.state<AuthState>();
    // Marked before it goes out, so a read that follows the event always finds it.
    if (!auth.page_has_read_session.load()) {
        auth.failure_unheard.store(true);
    }
    emit_cloud_auth_changed(app, failure);
}

// The read flag is set before the mark is taken, and exchange clears the mark as it reads it, so
// one unheard failure is repeated at most once.
void repeat_unheard_failure(App& app) {
    auto& auth = app.state<AuthState>();
    auth.page_has_read_session.store(true);
    if (!auth.failure_unheard.exchange(false)) {
        return;
    }
    // A sign-in or sign-out since then has replaced the failure; the read itself tells the
    // page of those.
    CloudAuthStatus status = auth.status.get();
    if (std::holds_alternative<AuthError>(status)) {
        emit_cloud_auth_changed(app, status);
    }
}

CloudAuthStatus connected_status(const OAuthTokens& tokens) {
    return AuthConnected{tokens.user_email.value_or(""), provider_or_relay(tokens.provider),
                         tokens.expires_at};
}

void announce_signed_in(App& app, const OAuthTokens& tokens) {
    set_session(app, session_from_tokens(tokens));
    CloudAuthStatus status = connected_status(tokens);
    app.state<AuthState>().status.set(status);
    emit_cloud_auth_changed(app, status);
    emit_session_changed(app);
}

std::uint64_t renewal_ticket(App& app) { return app.state<SessionState>().sign_outs.load(); }

bool signed_out_since(App& app, std::uint64_t ticket) {
    return app.state<SessionState>().sign_outs.load() != ticket;
}

// Example: a renewal takes ticket 3, then a sign-out raises the count to 4; the check under the
// session lock fails, the session stays cleared, and false is returned with no event. The status
// is checked again under its own lock, since a sign-out can land between the two updates.
bool announce_renewed(App& app, const OAuthTokens& tokens, std::uint64_t ticket) {
    auto& sessions = app.state<SessionState>();
    bool applied = sessions.session.with([&](std::optional<Session>& session) {
        if (sessions.sign_outs.load() != ticket) {
            return false;
        }
        session = session_from_tokens(tokens);
        return true;
    });
    if (!applied) {
        return false;
    }
    CloudAuthStatus status = connected_status(tokens);
    applied = app.state<AuthState>().status.with([&](CloudAuthStatus& current) {
        if (sessions.sign_outs.load() != ticket) {
            return false;
        }
        current = status;
        return true;
    });
    if (!applied) {
        return false;
    }
    emit_cloud_auth_changed(app, status);
    emit_session_changed(app);
    return true;
}

// The count moves under the session lock, so a renewal checking under that lock sees either the
// old session with the old count or no session with the new count.
void clear_session_for_sign_out(App& app) {
    auto& sessions = app.state<SessionState>();
    sessions.session.with([&](std::optional<Session>& session) {
        session.reset();
        sessions.sign_outs.fetch_add(1);
    });
}

} // namespace norv
