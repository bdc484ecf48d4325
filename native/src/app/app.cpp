/*
 * Builds the application handle and its background runtime. The constructor creates the managed
 * states and a thread pool with two strands for the ordered queues. spawn and spawn_ordered post
 * tasks wrapped so that a throw is logged rather than escaping, and end_runtime stops the pool,
 * joins it and then drops it. end_runtime may run twice, since the destructor calls it again; the
 * second call finds no runtime and returns.
 */
#include "app/app.hpp"

#include "commands/diagnostics_log.hpp"
#include "core/barrier.hpp"

#include <boost/asio/post.hpp>

namespace norv {

// Both strands run on the pool's own threads: ordered[0] serves DiagnosticsLog and ordered[1]
// serves Notifications, in the enum's order.
App::Runtime::Runtime(std::size_t threads)
    : pool(threads), ordered{boost::asio::make_strand(pool.get_executor()),
                             boost::asio::make_strand(pool.get_executor())} {}

App::App(Platform platform, std::shared_ptr<const AppContext> context, std::size_t runtime_threads)
    : m_platform(platform), m_context(std::move(context)), m_states(std::make_unique<ManagedStates>()),
      m_runtime(std::make_unique<Runtime>(runtime_threads)) {}

App::~App() { end_runtime(); }

void App::end_runtime() {
    if (!m_runtime) {
        return;
    }
    // Background loops re-arm their timers for ever; at the end nothing is waited for.
    m_runtime->pool.stop();
    // After stop, join waits only for handlers already running; the queued ones are dropped when
    // the pool is destroyed.
    m_runtime->pool.join();
    // Resetting frees the strands before the pool, as the member order of Runtime requires, and
    // leaves a null runtime for the destructor's second call.
    m_runtime.reset();
}

namespace {

std::function<void()> guarded(App& app, std::function<void()> task) {
    return [&app, task = std::move(task)] {
        if (auto thrown = run_guarded(task)) {
            log_diagnostics(app, "Norv: a background task failed: " + *thrown);
        }
    };
}

} // namespace

void App::spawn(std::function<void()> task) {
    boost::asio::post(m_runtime->pool, guarded(*this, std::move(task)));
}

void App::spawn_ordered(OrderedQueue queue, std::function<void()> task) {
    // The enum's value indexes the strand array, so DiagnosticsLog is 0 and Notifications is 1.
    boost::asio::post(m_runtime->ordered[static_cast<std::size_t>(queue)], guarded(*this, std::move(task)));
}

void App::emit(const std::string& event, const OrderedJson& payload) {
    if (m_platform.events) {
        m_platform.events->emit(event, payload);
    }
}

void App::join_runtime() { m_runtime->pool.join(); }

Window* main_window(App& app) {
    if (!app.platform().windows) {
        return nullptr;
    }
    Window* window = app.platform().windows->find_window(MAIN_WINDOW_LABEL);
    // A main window with zero web views, or with more than one, counts as absent.
    if (!window || window->web_view_count() != 1) {
        return nullptr;
    }
    return window;
}

} // namespace norv
