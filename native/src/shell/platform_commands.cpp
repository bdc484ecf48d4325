/*
 * Runs the platform commands the page names as "plugin:<component>|<command>". After the access
 * check and the argument check, window and app commands are answered here, event emits go to the
 * application, and every other component goes to the ComponentHost. Window commands act on the
 * main window only, and app commands read the application's context.
 */
#include "shell/platform_commands.hpp"

#include "commands/dispatch.hpp"

namespace norv {

namespace {

// Turns a window action's empty success into a JSON null answer and passes its error text through.
Result<Json> from(Result<void> result) {
    if (!result) {
        return make_error(result.error());
    }
    return Json(nullptr);
}

Result<Json> run_window_command(App& app, const std::string& command) {
    Window* window = main_window(app);
    if (!window) {
        return make_error("window not found");
    }
    if (command == "minimize") {
        return from(window->minimize());
    }
    if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
        return from(window->toggle_maximize());
    }
    if (command == "close") {
        return from(window->request_close());
    }
    if (command == "start_dragging") {
        return from(window->start_dragging());
    }
    if (command == "set_focus") {
        return from(window->set_focus());
    }
    if (command == "is_maximized") {
        return Json(window->is_maximized());
    }
    if (command == "is_visible") {
        return Json(window->is_visible());
    }
    if (command == "title") {
        return Json(window->title());
    }
    return make_error("window." + command + " is not supported on this platform");
}

Result<Json> run_app_command(App& app, const std::string& command) {
    const auto& package = app.context().package;
    if (command == "version") {
        return Json(package.version_text);
    }
    if (command == "name") {
        return Json(package.name);
    }
    if (command == "identifier") {
        return Json(app.context().config.identifier);
    }
    if (command == "supports_multiple_windows") {
        // Always false, which matches the window commands, since they act on the main window
        // alone.
        return Json(false);
    }
    return make_error("app." + command + " is not supported on this platform");
}

} // namespace

Result<Json> run_platform_command(App& app, ComponentHost& components, const PlatformCaller& caller,
                                  const std::string& command, const Json& args) {
    // The access check comes before anything is read from the arguments, so a refused command
    // fails with NOT_ALLOWED_PREFIX whatever it was given.
    if (!app.context().access_control.permits(command, caller.window_label, caller.is_local_origin)) {
        return make_error(NOT_ALLOWED_PREFIX + command);
    }
    if (!args.is_object()) {
        return make_error(non_object_args_text(command, args));
    }
    // "plugin:<component>|<command>"
    const auto bar = command.find('|');
    // The name begins with the seven characters of "plugin:". For "plugin:window|minimize" the bar
    // is at 13, so component is "window" and name is "minimize".
    const std::string component = command.substr(7, bar - 7);
    const std::string name = command.substr(bar + 1);
    if (component == "window") {
        return run_window_command(app, name);
    }
    if (component == "app") {
        return run_app_command(app, name);
    }
    if (component == "event") {
        // Listeners live in the page; the shell delivers every event and the page filters.
        if (name == "emit" || name == "emit_to") {
            const Json name = args.is_object() ? args.value("event", Json()) : Json();
            if (name.is_string()) {
                app.emit(name.get<std::string>(), OrderedJson(args.value("payload", Json())));
            }
        }
        return Json(nullptr);
    }
    return components.call(component, name, args);
}

} // namespace norv
