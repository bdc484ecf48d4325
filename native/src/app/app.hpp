#pragma once

#include "app_context.hpp"
#include "auth/auth_state.hpp"
#include "bridge/bridge_state.hpp"
#include "commands/rate_limit_state.hpp"
#include "health/health_state.hpp"
#include "notifications/notification_state.hpp"
#include "platform/platform.hpp"
#include "session/session_state.hpp"

#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include <array>
#include <functional>
#include <memory>
#include <tuple>

namespace norv {

// The managed states, in the order they are registered.
// The queues of App::spawn_ordered.
enum class OrderedQueue { DiagnosticsLog, Notifications };

using ManagedStates =
    std::tuple<BridgeState, HealthMonitorState, NotificationState, AuthState, SessionState, RateLimitState>;

// The application handle. Every background task and listener holds a shared_ptr to it;
// it lives until the process ends. States are reached by type.
class App : public std::enable_shared_from_this<App> {
public:
    App(Platform platform, std::shared_ptr<const AppContext> context, std::size_t runtime_threads = 4);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    template <typename State>
    State& state() {
        return std::get<State>(*m_states);
    }

    Platform& platform() { return m_platform; }
    const AppContext& context() const { return *m_context; }
    // The context is built after the states are registered; set once, before the event loop.
    void set_context(std::shared_ptr<const AppContext> context) { m_context = std::move(context); }

    // Runs `task` on the async runtime's pool. A throw from it ends only that task and is
    // written to the diagnostics log.
    void spawn(std::function<void()> task);
    // Like spawn, but the tasks of one queue run one at a time, in the order given. A queue
    // that waits on a slow service holds at most one thread of the pool.
    void spawn_ordered(OrderedQueue queue, std::function<void()> task);
    boost::asio::thread_pool& runtime() { return m_runtime->pool; }

    // Sends an event to every page. Safe from any thread; delivery errors are dropped.
    void emit(const std::string& event, const OrderedJson& payload);

    // Waits for the runtime's tasks to finish; only for work that ends by itself.
    void join_runtime();

    // Stops the runtime, waits for its running tasks and drops the ones still queued,
    // timers' waits included. Those hold the application handle themselves (the loops
    // re-arm for ever), so the application can be freed only after this.
    void end_runtime();

private:
    Platform m_platform;
    std::shared_ptr<const AppContext> m_context;
    std::unique_ptr<ManagedStates> m_states;
    // The pool with the strands of the ordered queues, which must go before it.
    struct Runtime {
        explicit Runtime(std::size_t threads);
        boost::asio::thread_pool pool;
        std::array<boost::asio::strand<boost::asio::thread_pool::executor_type>, 2> ordered;
    };
    std::unique_ptr<Runtime> m_runtime;
};

using AppHandle = std::shared_ptr<App>;

// The window labelled "main", if it exists and holds exactly one web view. Call on the
// event loop's thread.
Window* main_window(App& app);

} // namespace norv
