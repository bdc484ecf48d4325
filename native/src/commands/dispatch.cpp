/*
 * Routes each command call from the page through one static table. A name match picks how the call
 * runs: on the calling thread, on the runtime, or on the ordered diagnostics queue. The arguments
 * are then decoded into optional texts and the rate limit is checked where the command asks for
 * it. The body runs last, and its result resolves or rejects the call's single reply. A throw
 * anywhere in that path becomes a rejection.
 */
#include "commands/dispatch.hpp"

#include "bridge/bridge_commands.hpp"
#include "commands/diagnostics_log.hpp"
#include "commands/external_url.hpp"
#include "commands/rate_limiter.hpp"
#include "commands/shell_commands.hpp"
#include "core/barrier.hpp"
#include "health/health_commands.hpp"
#include "relay/relay_commands.hpp"
#include "session/session_commands.hpp"

#include <array>
#include <functional>
#include <vector>

namespace norv {

namespace {

// Ordered commands run on the runtime one at a time, in the order the page called them.
enum class Runs { Sync, Async, Ordered };

// required decides whether a missing or null value rejects the call or becomes an empty optional.
struct ArgSpec {
    const char* key;
    bool required;
};

using Body = std::function<Result<OrderedJson>(const AppHandle&, const CommandArgs&)>;

struct CommandSpec {
    const char* name;
    std::vector<ArgSpec> args;
    Runs runs;
    bool rate_limited;
    Body body;
};

// Used only for required keys, which decode_args has already filled with a value.
const std::string& text_arg(const CommandArgs& args, const char* key) { return *args.at(key); }

const std::vector<CommandSpec>& command_table() {
    // Built once on first use and kept for the life of the program. Queued tasks hold references
    // into it for that reason.
    static const std::vector<CommandSpec> table = {
        {"sign_out", {}, Runs::Sync, true, [](auto& app, auto&) { return sign_out(app); }},
        {"start_relay",
         {{"redirectAfter", false}},
         Runs::Async,
         true,
         [](auto& app, auto& args) { return start_relay(app, args.at("redirectAfter")); }},
        {"get_session", {}, Runs::Sync, true, [](auto& app, auto&) { return get_session(*app); }},
        {"retry_bridge", {}, Runs::Async, false, [](auto& app, auto&) { return retry_bridge(app); }},
        {"toggle_pause", {}, Runs::Sync, false, [](auto& app, auto&) { return toggle_pause(*app); }},
        {"complete_relay",
         {{"token", true}},
         Runs::Async,
         true,
         [](auto& app, auto& args) { return complete_relay(app, text_arg(args, "token")); }},
        {"get_norv_status", {}, Runs::Sync, false, [](auto& app, auto&) { return get_norv_status(*app); }},
        {"open_bridge_logs", {}, Runs::Sync, false, [](auto& app, auto&) { return open_bridge_logs(*app); }},
        {"get_health_state", {}, Runs::Sync, false, [](auto& app, auto&) { return get_health_state(*app); }},
        {"open_external_url",
         {{"url", true}},
         Runs::Sync,
         false,
         [](auto& app, auto& args) { return open_external_url(*app, text_arg(args, "url")); }},
        {"get_bridge_status",
         {},
         Runs::Sync,
         false,
         [](auto& app, auto&) { return get_bridge_status(*app); }},
        {"get_bridge_connection",
         {},
         Runs::Sync,
         false,
         [](auto& app, auto&) { return get_bridge_connection(*app); }},
        {"append_diagnostics_log",
         {{"text", true}},
         Runs::Ordered,
         false,
         [](auto& app, auto& args) { return append_diagnostics_log(*app, text_arg(args, "text")); }},
    };
    return table;
}

std::string invalid_args_text(const CommandSpec& command, const char* key, const std::string& reason) {
    return std::string("invalid args `") + key + "` for command `" + command.name + "`: " + reason;
}

// Takes each argument of the table from the call by its exact key.
Result<CommandArgs> decode_args(const CommandSpec& command, const Json& raw) {
    if (!raw.is_object()) {
        return make_error(non_object_args_text(command.name, raw));
    }
    CommandArgs args;
    for (const auto& arg : command.args) {
        const Json* value = nullptr;
        if (raw.is_object()) {
            auto found = raw.find(arg.key);
            if (found != raw.end()) {
                value = &*found;
            }
        }
        // JSON null is treated exactly like an absent key.
        if (!value || value->is_null()) {
            if (arg.required) {
                return make_error(
                    invalid_args_text(command, arg.key, "missing required key " + std::string(arg.key)));
            }
            args[arg.key] = std::nullopt;
            continue;
        }
        if (!value->is_string()) {
            return make_error(invalid_args_text(
                command, arg.key, "invalid type: " + describe_json_type(*value) + ", expected a string"));
        }
        // Only string values pass, so a number such as 5 for "url" rejects the call rather than
        // being converted.
        args[arg.key] = value->get<std::string>();
    }
    return args;
}

void run_unguarded(const AppHandle& app, const CommandSpec& command, const CommandCall& call) {
    auto args = decode_args(command, call.args);
    if (!args) {
        call.reply->reject(args.error());
        return;
    }
    // Checked only after the arguments decode, so a call rejected for its arguments never reaches
    // the limiter.
    if (command.rate_limited) {
        auto allowed = check_rate_limit(app->state<RateLimitState>(), command.name, app->platform().clock);
        if (!allowed) {
            call.reply->reject(allowed.error());
            return;
        }
    }
    // The body receives the handle, and most bodies dereference it to the App.
    auto answer = command.body(app, *args);
    if (answer) {
        call.reply->resolve(*answer);
    } else {
        call.reply->reject(answer.error());
    }
}

void run(const AppHandle& app, const CommandSpec& command, const CommandCall& call) {
    // If the work threw after it had already answered, this reject is dropped by the reply's
    // one-answer rule.
    if (auto thrown = run_guarded([&] { run_unguarded(app, command, call); })) {
        call.reply->reject(command_failed_text(command.name, *thrown));
    }
}

} // namespace

std::string non_object_args_text(const std::string& command, const Json& args) {
    return "invalid args for command `" + command + "`: invalid type: " + describe_json_type(args) +
           ", expected an object";
}

std::string command_failed_text(const std::string& command, const std::string& cause) {
    return "command `" + command + "` failed: " + cause;
}

std::string command_not_found_text(const std::string& name) { return "command " + name + " not found"; }

DispatchResult dispatch_command(const AppHandle& app, CommandCall call) {
    // Searches the table linearly by exact name. The first match handles the call.
    for (const auto& command : command_table()) {
        if (call.name != command.name) {
            continue;
        }
        if (command.runs == Runs::Sync) {
            run(app, command, call);
        } else if (command.runs == Runs::Async) {
            // The call is moved into the task, so the reply stays alive until the task answers it.
            app->spawn([app, &command, call = std::move(call)] { run(app, command, call); });
        } else {
            // A file write does not belong on the event loop's thread.
            app->spawn_ordered(OrderedQueue::DiagnosticsLog,
                               [app, &command, call = std::move(call)] { run(app, command, call); });
        }
        // Taken means the call was accepted, not that it was answered. An asynchronous or ordered
        // command answers later through its reply.
        return DispatchResult::Taken;
    }
    // The call is left untouched here, so the shell can still reject it.
    return DispatchResult::NotFound;
}

} // namespace norv
