#pragma once

#include <map>
#include <string>
#include <vector>

namespace norv {

enum class ExecutionContext { Local, Remote };

// One grant of a platform command.
struct CommandGrant {
    ExecutionContext context = ExecutionContext::Local;
    std::vector<std::string> window_patterns;
    std::vector<std::string> webview_patterns;
};

// Which platform commands ("plugin:<component>|<command>") the page may call, and from where.
struct AccessControl {
    std::map<std::string, std::vector<CommandGrant>> allowed;

    // True when one of the command's grants matches the caller. Pages of any other
    // origin than the application's own match no grant.
    bool permits(const std::string& command, const std::string& window_label, bool is_local_origin) const;
};

// The table resolved from the application's one capability against the components'
// permission catalogues.
AccessControl resolve_capabilities();

} // namespace norv
