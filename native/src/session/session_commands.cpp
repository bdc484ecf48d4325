#include "session/session_commands.hpp"

#include "auth/token_store.hpp"
#include "session/session.hpp"
#include "session/unix_time.hpp"

namespace norv {

Result<OrderedJson> get_session(App& app) {
    repeat_unheard_failure(app);
    auto cached = app.state<SessionState>().session.get();
    if (cached && unix_now(*app.platform().clock) < cached->expires_at) {
        return session_json(*cached);
    }
    // Any failure to read the stored record means signed out; the page never sees a
    // credential-store error from here.
    auto loaded = load_tokens(app.platform().credentials);
    if (!loaded) {
        clear_session(app);
        return OrderedJson(nullptr);
    }
    const auto& tokens = loaded.value();
    if (unix_now(*app.platform().clock) < tokens.expires_at) {
        Session session = session_from_tokens(tokens);
        set_session(app, session);
        return session_json(session);
    }
    // The expired record stays stored: the refresh loop may still renew it.
    clear_session(app);
    return OrderedJson(nullptr);
}

Result<OrderedJson> sign_out(const AppHandle& app) {
    clear_session_for_sign_out(*app);
    (void)delete_tokens(app->platform().credentials);
    app->state<AuthState>().status.set(AuthDisconnected{});
    emit_cloud_auth_changed(*app, AuthDisconnected{});
    emit_session_changed(*app);
    return OrderedJson(nullptr);
}

} // namespace norv
