#pragma once

#include "app/app.hpp"
#include "commands/command_call.hpp"

namespace norv {

enum class DispatchResult { Taken, NotFound };

// The single handler for every command call from the page. A name that matches none of
// the thirteen is declined without touching the call; the shell then rejects it.
DispatchResult dispatch_command(const AppHandle& app, CommandCall call);

// The shell's rejection of an unknown command.
std::string command_not_found_text(const std::string& name);

// The rejection of a call whose arguments are not a JSON object.
std::string non_object_args_text(const std::string& command, const Json& args);

// The answer of a call whose work threw instead of answering.
std::string command_failed_text(const std::string& command, const std::string& cause);

} // namespace norv
