#pragma once

#include "app_context.hpp"
#include "commands/command_call.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/platform.hpp"
#include "shell/window_events.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace norv {

class App;

// The platform components the program registers, in registration order.
enum class ComponentKind {
    SingleInstance,
    Autostart,
    Notifications,
    Dialogs,
    DeepLinks,
    WindowState,
    Store,
    OsInfo
};

struct ComponentRegistration {
    ComponentKind kind;
    std::string name;
    Json settings = Json::object();
};

// What the program hands the shell: the code that answers the page, runs once the
// event loop is up, and decides what window events do.
struct ShellHandlers {
    // Answers one call, or returns false for a name it does not know.
    std::function<bool(CommandCall)> on_command;
    std::function<void()> on_setup;
    std::function<void(Window&, WindowEvent&)> on_window_event;
    std::function<void(const std::vector<std::string>& args, const std::string& cwd)> on_second_instance;
    // The system asks the program to end (log-out, a task manager, Ctrl+C). Runs on the
    // event loop's thread; without a handler the event loop simply ends.
    std::function<void()> on_quit_request;
};

// The desktop web-view shell: builds the application from components, handlers and a
// context, then runs the event loop.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void register_component(ComponentRegistration component) = 0;
    virtual void set_handlers(ShellHandlers handlers) = 0;
    // The application handle, for the platform commands that reach windows and events.
    virtual void set_app(std::shared_ptr<App> app) = 0;
    // The host name of the account service in use, which the page names on its sign-in
    // screen; empty when there is none. Set before `run`.
    virtual void set_account_host(std::string host) = 0;
    // The platform services, valid from construction on.
    virtual Platform platform() = 0;
    // Initialises the components in order (a second instance ends here with code 0),
    // creates the window and runs the event loop. Returns the process exit code.
    virtual Result<int> run(std::shared_ptr<const AppContext> context) = 0;
};

} // namespace norv
