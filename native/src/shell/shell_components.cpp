/*
 * Answers the component commands the shell serves itself, using the services it was given. A
 * component whose service is absent, or a command none of them knows, falls through to one "not
 * supported" error. Notification commands go to notification_command, which returns none for names
 * it does not handle so that call can still reach that error.
 */
#include "shell/shell_components.hpp"

namespace norv {

Result<Json> ShellComponents::call(const std::string& component, const std::string& command,
                                   const Json& args) {
    if (component == "store" && m_services.store) {
        return m_services.store->call(command, args);
    }
    if (component == "deep-link" && command == "get_current" && m_services.deep_links) {
        auto links = m_services.deep_links->current();
        // When there are no deep links yet, the answer is null and not an empty list.
        return links.empty() ? Json(nullptr) : Json(links);
    }
    if (component == "os" && m_services.os) {
        // Only the command name reaches the os service; its arguments are not passed on.
        return m_services.os(command);
    }
    if (component == "notification") {
        if (auto answered = notification_command(command, args)) {
            return std::move(*answered);
        }
    }
    return make_error(component + "." + command + " is not supported on this platform");
}

// None when the command is not one of the notification commands.
std::optional<Result<Json>> ShellComponents::notification_command(const std::string& command,
                                                                  const Json& args) {
    // Permission questions are always answered as granted.
    if (command == "is_permission_granted") {
        return Result<Json>(Json(true));
    }
    if (command == "request_permission" || command == "permission_state" || command == "check_permissions") {
        return Result<Json>(Json("granted"));
    }
    if ((command == "notify" || command == "show") && m_services.notifier) {
        const Json options = args.value("options", Json::object());
        // A title or body that is missing or not a string, or whose options are not an object,
        // becomes an empty string.
        const std::string title = options.is_object() && options.value("title", Json()).is_string()
                                      ? options["title"].get<std::string>()
                                      : std::string();
        const std::string body = options.is_object() && options.value("body", Json()).is_string()
                                     ? options["body"].get<std::string>()
                                     : std::string();
        auto shown = m_services.notifier->show(title, body);
        return shown ? Result<Json>(Json(nullptr)) : Result<Json>(make_error(shown.error()));
    }
    return std::nullopt;
}

} // namespace norv
