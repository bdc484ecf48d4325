#pragma once

#include "platform/headless/headless_platform.hpp"
#include "shell/asset_server.hpp"
#include "shell/page_router.hpp"
#include "shell/shell.hpp"
#include "shell/shell_components.hpp"
#include "shell/store_component.hpp"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norv::headless {

// The shell without a window: the page's messages go in as text and the reply envelope comes
// out as text, through the same page channel, router and components a window uses. Assets
// are served by path. The window is the fixture's "main".
class HeadlessShell : public Shell {
public:
    explicit HeadlessShell(Fixture& fixture, std::string run_key = "headless-run-key");

    void register_component(ComponentRegistration component) override;
    void set_handlers(ShellHandlers handlers) override;
    void set_app(std::shared_ptr<App> app) override { m_router.set_app(std::move(app)); }
    void set_account_host(std::string host) override { m_account_host = std::move(host); }
    Platform platform() override { return m_fixture.platform(); }
    // Initialises the registered components and returns at once: there is no event loop.
    Result<int> run(std::shared_ptr<const AppContext> context) override;

    // One message as the page posts it, from the application's own page or from another
    // origin. The reply's text, or none when no reply came within `wait`.
    std::optional<std::string> post_message(const std::string& text, bool from_app_page = true,
                                            std::chrono::milliseconds wait = std::chrono::seconds(5));
    // The page's message for a call: {"key":..,"kind":..,"cmd":..,"args":..} with this run's key.
    std::string message_for(const std::string& kind, const std::string& name,
                            const Json& args = Json::object()) const;
    AssetResponse request_asset(const std::string& path) const;

    const std::string& run_key() const { return m_run_key; }
    const std::string& window_state_path() const { return m_window_state_path; }
    const std::string& account_host() const { return m_account_host; }

private:
    Fixture& m_fixture;
    std::string m_run_key;
    std::string m_account_host;
    std::vector<ComponentRegistration> m_components;
    std::shared_ptr<const AppContext> m_context;
    std::unique_ptr<StoreComponent> m_store;
    std::string m_window_state_path;
    ShellComponents m_component_host;
    PageRouter m_router;
};

} // namespace norv::headless
