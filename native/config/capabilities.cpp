/*
 * Builds the table of platform commands the page may call and answers access checks against it.
 * resolve_capabilities walks the default permission sets and the extra grants, filing each command
 * under a key such as "plugin:window|minimize". Every entry carries the same grant: local origin
 * and window label "main". permits looks the command up and accepts the caller only when a grant's
 * context and one of its window patterns match. Grants carry webview patterns, but permits does
 * not consult them.
 */
#include "capabilities.hpp"

#include <utility>

namespace norv {

namespace {

// The default permission set of each core part and component, as their catalogues define it.
const std::vector<std::pair<std::string, std::vector<std::string>>>& default_sets() {
    // A function-local static, built on the first call and reused afterwards, so the lists are not
    // rebuilt for each lookup.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> sets = {
        {"app",
         {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
          "supports_multiple_windows", "shell_version", "version"}},
        {"event", {"emit", "emit_to", "listen", "unlisten"}},
        {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
        {"menu",
         {"append",
          "create_default",
          "get",
          "insert",
          "is_checked",
          "is_enabled",
          "items",
          "new",
          "popup",
          "prepend",
          "remove",
          "remove_at",
          "set_accelerator",
          "set_as_app_menu",
          "set_as_help_menu_for_nsapp",
          "set_as_window_menu",
          "set_as_windows_menu_for_nsapp",
          "set_checked",
          "set_enabled",
          "set_icon",
          "set_text",
          "text"}},
        {"path",
         {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
          "resolve_directory"}},
        {"resources", {"close"}},
        {"tray",
         {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_with_as_template",
          "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip",
          "set_visible"}},
        {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
        {"window", {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
                    "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
                    "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
                    "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
                    "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
                    "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
                    "scale_factor",       "scene_identifier",   "theme",           "title"}},
        {"autostart", {"disable", "enable", "is_enabled"}},
        {"deep-link", {"get_current"}},
        {"dialog", {"message", "open", "save"}},
        {"notification",
         {"batch", "cancel", "check_permissions", "create_channel", "delete_channel", "get_active",
          "get_pending", "is_permission_granted", "list_channels", "notify", "permission_state",
          "register_action_types", "register_listener", "remove_active", "remove_listener",
          "request_permission", "show"}},
        {"os", {"arch", "exe_extension", "family", "locale", "os_type", "platform", "version"}},
        {"store",
         {"clear", "delete", "entries", "get", "get_store", "has", "keys", "length", "load", "reload",
          "reset", "save", "set", "values"}},
    };
    return sets;
}

// Grants the capability adds beyond the default sets.
const std::vector<std::pair<std::string, std::vector<std::string>>>& extra_grants() {
    // Several commands here already appear in the default sets. Resolving them pushes a second,
    // identical grant, which permits never needs because it stops at the first match.
    static const std::vector<std::pair<std::string, std::vector<std::string>>> grants = {
        {"window", {"start_dragging", "minimize", "toggle_maximize", "close", "set_focus", "is_maximized"}},
        {"autostart", {"enable", "disable", "is_enabled"}},
        {"dialog", {"open"}},
        {"notification", {"notify", "request_permission", "is_permission_granted"}},
    };
    return grants;
}

bool matches_pattern(const std::string& pattern, const std::string& label) {
    // Patterns are plain labels here; "*" is the only wildcard the capability format knows.
    return pattern == "*" || pattern == label;
}

} // namespace

bool AccessControl::permits(const std::string& command, const std::string& window_label,
                            bool is_local_origin) const {
    // Any command absent from the table is refused outright, including any name without the
    // "plugin:" prefix.
    auto found = allowed.find(command);
    if (found == allowed.end()) {
        return false;
    }
    for (const auto& grant : found->second) {
        // A Local grant matches only a local-origin caller, and a Remote grant only a non-local
        // one. For example, "plugin:window|minimize" from window "main" passes when
        // is_local_origin is true and is refused when it is false.
        if ((grant.context == ExecutionContext::Local) != is_local_origin) {
            continue;
        }
        for (const auto& pattern : grant.window_patterns) {
            if (matches_pattern(pattern, window_label)) {
                return true;
            }
        }
    }
    return false;
}

AccessControl resolve_capabilities() {
    AccessControl table;
    // No grant is Remote and no pattern is "*", so only local calls from window "main" are ever
    // permitted.
    const CommandGrant grant{ExecutionContext::Local, {"main"}, {}};
    // Defaults are filed before the extra grants, so a duplicated command's grant list keeps that
    // order.
    for (const auto* list : {&default_sets(), &extra_grants()}) {
        for (const auto& [component, commands] : *list) {
            for (const auto& command : commands) {
                // For example, component "dialog" and command "open" give the key
                // "plugin:dialog|open".
                table.allowed["plugin:" + component + "|" + command].push_back(grant);
            }
        }
    }
    return table;
}

} // namespace norv
