/*
 * Sends each page call either to the program's command handler or, for "plugin:" names, to
 * run_platform_command, and answers through the shared reply. route wraps answer so that a throw
 * becomes a rejection that names the call.
 */
#include "shell/page_router.hpp"

#include "commands/dispatch.hpp"
#include "core/barrier.hpp"

namespace norv {

void PageRouter::route(PageCall call, const std::shared_ptr<CommandReply>& reply,
                       const PlatformCaller& caller) {
    // The name is copied first because call is moved into answer and can no longer be read when a
    // throw is reported.
    const std::string name = call.name;
    if (auto thrown = run_guarded([&] { answer(std::move(call), reply, caller); })) {
        reply->reject(command_failed_text(name, *thrown));
    }
}

void PageRouter::answer(PageCall call, const std::shared_ptr<CommandReply>& reply,
                        const PlatformCaller& caller) {
    if (call.kind == "command") {
        CommandCall command{call.name, call.args, reply};
        if (!m_on_command || !m_on_command(command)) {
            reply->reject("command " + call.name + " not found");
        }
        return;
    }
    // A platform call needs the application to be set and a name of the form
    // "plugin:<component>|<command>"; anything else is answered as an unknown command.
    if (!m_app || !call.name.starts_with("plugin:") || call.name.find('|') == std::string::npos) {
        reply->reject("command " + call.name + " not found");
        return;
    }
    auto result = run_platform_command(*m_app, m_components, caller, call.name, call.args);
    if (result) {
        reply->resolve(OrderedJson(*result));
    } else {
        reply->reject(result.error());
    }
}

} // namespace norv
