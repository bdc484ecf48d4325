#pragma once

#include "app/app.hpp"

#include <chrono>
#include <cstdint>
#include <memory>

namespace norv {

// One pass of the start-up check.
void restore_auth(App& app);

// One cycle of the refresh loop: renew when `margin_seconds` or less remain.
void token_refresh_cycle(App& app, std::int64_t margin_seconds);

struct RefreshTiming {
    std::chrono::steady_clock::duration period = std::chrono::seconds(60);
    std::int64_t margin_seconds = 300;
};

// The refresh loop on the runtime's timer; it holds no thread while it waits. stop() is
// for tests: the process itself never stops it.
class TokenRefreshLoop : public std::enable_shared_from_this<TokenRefreshLoop> {
public:
    static std::shared_ptr<TokenRefreshLoop> start(const AppHandle& app, RefreshTiming timing);
    void stop();
    ~TokenRefreshLoop();

private:
    TokenRefreshLoop(const AppHandle& app, RefreshTiming timing);
    void arm();

    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The start-up tasks: one pass of the start-up check, and the refresh loop with its
// default timing.
void restore_auth_on_startup(const AppHandle& app);
void token_refresh_loop(const AppHandle& app);

} // namespace norv
