/*
 * Implements the windowless shell tests drive: each posted text is read against the run key and
 * sent through the same PageRouter a window uses, and the reply envelope is caught through a
 * promise. run only sets up the store and the window-state path from the registered components;
 * nothing else is started.
 */
#include "platform/headless/headless_shell.hpp"

#include "shell/page_call.hpp"

#include <future>

namespace norv::headless {

namespace {

// Keeps the envelope the page would receive.
class TextReply : public CommandReply {
public:
    // A promise gives its future only once; a second call throws std::future_error.
    std::future<std::string> text() { return m_promise.get_future(); }

protected:
    // A second delivery would throw std::future_error, since set_value can succeed once.
    void deliver(bool success, const std::string& json_text) override {
        m_promise.set_value(reply_envelope(success, json_text));
    }

private:
    std::promise<std::string> m_promise;
};

} // namespace

// The first service is null and the store is attached later by run; platform() is built here only
// to take the notifier, which may be the Unavailable one.
HeadlessShell::HeadlessShell(Fixture& fixture, std::string run_key)
    : m_fixture(fixture), m_run_key(std::move(run_key)),
      m_component_host(
          ShellComponents::Services{nullptr, &fixture.deep_links, fixture.platform().notifier, {}}),
      m_router(m_component_host) {}

void HeadlessShell::register_component(ComponentRegistration component) {
    m_components.push_back(std::move(component));
}

void HeadlessShell::set_handlers(ShellHandlers handlers) {
    m_router.set_command_handler(std::move(handlers.on_command));
}

// Components are visited in registration order, so a second Store registration replaces the first
// store; the window-state file name falls back to ".window-state.json" in the config folder.
Result<int> HeadlessShell::run(std::shared_ptr<const AppContext> context) {
    m_context = std::move(context);
    for (const auto& component : m_components) {
        if (component.kind == ComponentKind::Store) {
            m_store = std::make_unique<StoreComponent>(m_fixture.paths.app_data_dir());
            m_component_host.set_store(m_store.get());
        } else if (component.kind == ComponentKind::WindowState) {
            m_window_state_path = m_fixture.paths.app_config_dir() + "/" +
                                  component.settings.value("filename", ".window-state.json");
        }
    }
    return 0;
}

std::optional<std::string> HeadlessShell::post_message(const std::string& text, bool from_app_page,
                                                       std::chrono::milliseconds wait) {
    auto reply = std::make_shared<TextReply>();
    auto answer = reply->text();
    // A message that fails to read is rejected through the same reply, so the caller still gets an
    // error envelope.
    auto call = read_page_call(PageMessage{text, from_app_page}, m_run_key);
    if (!call) {
        reply->reject(call.error());
    } else {
        m_router.route(std::move(*call), reply, PlatformCaller{MAIN_WINDOW_LABEL, from_app_page});
    }
    // On timeout the result is none; the shared reply keeps the promise alive for a late answer.
    if (answer.wait_for(wait) != std::future_status::ready) {
        return std::nullopt;
    }
    return answer.get();
}

std::string HeadlessShell::message_for(const std::string& kind, const std::string& name,
                                       const Json& args) const {
    return to_json_text(Json{{"key", m_run_key}, {"kind", kind}, {"cmd", name}, {"args", args}});
}

// Needs run to have set the context, which is dereferenced without a check.
AssetResponse HeadlessShell::request_asset(const std::string& path) const {
    return serve_asset(*m_context, path);
}

} // namespace norv::headless
