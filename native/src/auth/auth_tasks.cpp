#include "auth/auth_tasks.hpp"

#include "auth/token_refresh.hpp"
#include "auth/token_store.hpp"
#include "commands/diagnostics_log.hpp"
#include "core/barrier.hpp"
#include "session/session.hpp"
#include "session/unix_time.hpp"

#include <boost/asio/steady_timer.hpp>

#include <mutex>

namespace norv {

namespace {

inline constexpr const char* SESSION_EXPIRED_TEXT = "Session expired — sign in again";

// The loop's report once renewal has failed past expiry. Skipped after a sign-out, which
// already announced the signed-out state.
void announce_expired(App& app, std::uint64_t ticket) {
    auto& sessions = app.state<SessionState>();
    bool current = sessions.session.with([&](std::optional<Session>& session) {
        if (sessions.sign_outs.load() != ticket) {
            return false;
        }
        session.reset();
        return true;
    });
    if (!current) {
        return;
    }
    AuthError failure{SESSION_EXPIRED_TEXT};
    current = app.state<AuthState>().status.with([&](CloudAuthStatus& value) {
        if (sessions.sign_outs.load() != ticket) {
            return false;
        }
        value = failure;
        return true;
    });
    if (!current) {
        return;
    }
    announce_failure(app, failure);
    emit_session_changed(app);
}

} // namespace

void restore_auth(App& app) {
    std::uint64_t ticket = renewal_ticket(app);
    auto loaded = load_tokens(app.platform().credentials);
    if (!loaded) {
        return;
    }
    const auto& record = loaded.value();
    if (unix_now(*app.platform().clock) < record.expires_at) {
        set_session(app, session_from_tokens(record));
        CloudAuthStatus status = connected_status(record);
        app.state<AuthState>().status.set(status);
        emit_cloud_auth_changed(app, status);
        return;
    }
    auto renewed = refresh_tokens(app, record, ticket);
    if (!renewed) {
        // A record that cannot be renewed at start is of no further use; the user signs in
        // again. Nothing was announced, so nothing is taken back.
        (void)delete_tokens(app.platform().credentials);
        return;
    }
    (void)announce_renewed(app, *renewed, ticket);
}

void token_refresh_cycle(App& app, std::int64_t margin_seconds) {
    std::uint64_t ticket = renewal_ticket(app);
    auto loaded = load_tokens(app.platform().credentials);
    if (!loaded) {
        return;
    }
    const auto& record = loaded.value();
    std::int64_t remaining = record.expires_at - unix_now(*app.platform().clock);
    if (remaining > margin_seconds) {
        return;
    }
    auto renewed = refresh_tokens(app, record, ticket);
    if (renewed) {
        (void)announce_renewed(app, *renewed, ticket);
        return;
    }
    // Before expiry the next cycle simply tries again; only an expired token is reported.
    if (remaining <= 0) {
        announce_expired(app, ticket);
    }
}

struct TokenRefreshLoop::Impl {
    Impl(const AppHandle& handle, RefreshTiming t) : app(handle), timing(t), timer(handle->runtime()) {}
    std::mutex mutex;
    AppHandle app;
    RefreshTiming timing;
    boost::asio::steady_timer timer;
    bool stopped = false;
};

TokenRefreshLoop::TokenRefreshLoop(const AppHandle& app, RefreshTiming timing)
    : m_impl(std::make_unique<Impl>(app, timing)) {}

TokenRefreshLoop::~TokenRefreshLoop() = default;

std::shared_ptr<TokenRefreshLoop> TokenRefreshLoop::start(const AppHandle& app, RefreshTiming timing) {
    std::shared_ptr<TokenRefreshLoop> loop(new TokenRefreshLoop(app, timing));
    loop->arm();
    return loop;
}

// The period counts from the end of one cycle to the start of the next.
void TokenRefreshLoop::arm() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->stopped) {
        return;
    }
    m_impl->timer.expires_after(m_impl->timing.period);
    m_impl->timer.async_wait([self = shared_from_this()](const boost::system::error_code& error) {
        if (error) {
            return;
        }
        AppHandle app;
        {
            std::lock_guard lock(self->m_impl->mutex);
            if (self->m_impl->stopped) {
                return;
            }
            app = self->m_impl->app;
        }
        if (auto thrown =
                run_guarded([&] { token_refresh_cycle(*app, self->m_impl->timing.margin_seconds); })) {
            log_diagnostics(*app, "Norv: a token refresh cycle failed: " + *thrown);
        }
        self->arm();
    });
}

void TokenRefreshLoop::stop() {
    std::lock_guard lock(m_impl->mutex);
    m_impl->stopped = true;
    m_impl->timer.cancel();
    m_impl->app.reset();
}

void restore_auth_on_startup(const AppHandle& app) { restore_auth(*app); }

// Runs for the life of the process: the timer's pending wait keeps the loop alive.
void token_refresh_loop(const AppHandle& app) { (void)TokenRefreshLoop::start(app, RefreshTiming{}); }

} // namespace norv
