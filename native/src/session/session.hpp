#pragma once

#include "app/app.hpp"
#include "auth/auth_state.hpp"
#include "auth/oauth_tokens.hpp"
#include "core/json.hpp"
#include "session/session_state.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace norv {

// The "sub" claim of a JWT, read without verifying the signature. Nothing when the token
// is not three segments, the payload is not strict unpadded base64url JSON, or "sub" is
// not a string.
std::optional<std::string> user_id_from_jwt(std::string_view token);

Session session_from_tokens(const OAuthTokens& tokens);

// {"access_token","expires_at","user":{"id","email","email_verified","created_at"}}.
OrderedJson session_json(const Session& session);
std::string write_session_json(const std::optional<Session>& session);

// The status JSON carried by "cloud-auth-changed", tagged by "type" first.
OrderedJson cloud_auth_status_json(const CloudAuthStatus& status);

void set_session(App& app, Session session);
void clear_session(App& app);

void emit_cloud_auth_changed(App& app, const CloudAuthStatus& status);
void emit_session_changed(App& app);

// Announces the Error status already set, and keeps it for the page's next session read.
void announce_failure(App& app, const AuthError& failure);

// Sends the status again when it is a failure announced before the page first read its
// session. The page reads its session only once it listens, so this reaches it even when
// the first announcement went out before the page was there to hear it.
void repeat_unheard_failure(App& app);

// The Connected status for a record; a record without a provider was obtained through
// the relay.
CloudAuthStatus connected_status(const OAuthTokens& tokens);

// Stores the session built from the record, sets Connected, then announces both, in that
// order.
void announce_signed_in(App& app, const OAuthTokens& tokens);

// The sign-out count at the start of a renewal.
std::uint64_t renewal_ticket(App& app);
bool signed_out_since(App& app, std::uint64_t ticket);

// As announce_signed_in, unless a sign-out happened since the ticket was taken; then it
// changes nothing and answers false. The check and each update happen under the same
// lock, so a sign-out cannot slip in between.
bool announce_renewed(App& app, const OAuthTokens& tokens, std::uint64_t ticket);

// Clears the session and marks a sign-out for renewals under way.
void clear_session_for_sign_out(App& app);

} // namespace norv
