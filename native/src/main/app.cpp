/*
 * Owns the application's platform adapters, shared context, managed states and async runtime.
 * spawn posts tasks onto the runtime's threads, and emit forwards events only when an event sink
 * exists.
 */
#include "main/app.hpp"

#include <boost/asio/post.hpp>

namespace norv {

App::App(Platform platform, std::shared_ptr<const AppContext> context, std::size_t runtime_threads)
    : m_platform(platform), m_context(std::move(context)), m_states(std::make_unique<ManagedStates>()),
      m_runtime(runtime_threads) {}

App::~App() {
    // Background loops re-arm their timers for ever; at the end nothing is waited for.
    m_runtime.stop();
    // stop comes first, because join alone would wait for ever on the endless loops.
    m_runtime.join();
}

void App::spawn(std::function<void()> task) { boost::asio::post(m_runtime, std::move(task)); }

void App::emit(const std::string& event, const OrderedJson& payload) {
    if (m_platform.events) {
        m_platform.events->emit(event, payload);
    }
}

void App::join_runtime() { m_runtime.join(); }

Window* main_window(App& app) {
    if (!app.platform().windows) {
        return nullptr;
    }
    Window* window = app.platform().windows->find_window(MAIN_WINDOW_LABEL);
    // A window that does not hold exactly one web view counts as absent, and callers get null.
    if (!window || window->web_view_count() != 1) {
        return nullptr;
    }
    return window;
}

} // namespace norv
