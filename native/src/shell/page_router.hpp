#pragma once

#include "app/app.hpp"
#include "commands/command_call.hpp"
#include "shell/page_call.hpp"
#include "shell/platform_commands.hpp"

#include <functional>
#include <memory>

namespace norv {

// Sends each page call on: named commands to the program's handler, "plugin:" platform
// commands through the access check to the shell and its components. Call on the event
// loop's thread.
class PageRouter {
public:
    using CommandHandler = std::function<bool(CommandCall)>;

    explicit PageRouter(ComponentHost& components) : m_components(components) {}

    void set_command_handler(CommandHandler handler) { m_on_command = std::move(handler); }
    // Platform commands reach windows and events through the application; none refuses them.
    void set_app(std::shared_ptr<App> app) { m_app = std::move(app); }

    // Answers `call` through `reply`. `caller` says which window asked and whether it showed
    // the application's own page. A throw from the work answers as the call's failure.
    void route(PageCall call, const std::shared_ptr<CommandReply>& reply, const PlatformCaller& caller);

private:
    void answer(PageCall call, const std::shared_ptr<CommandReply>& reply, const PlatformCaller& caller);

    ComponentHost& m_components;
    CommandHandler m_on_command;
    std::shared_ptr<App> m_app;
};

} // namespace norv
