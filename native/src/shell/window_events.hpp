#pragma once

#include "app/app.hpp"

#include <string>
#include <vector>

namespace norv {

enum class WindowEventKind { CloseRequested, Other };

// A window event as the shell reports it. A close request can be cancelled.
struct WindowEvent {
    WindowEventKind kind = WindowEventKind::Other;
    bool close_cancelled = false;
};

// Turns every close request into a hide, so the program lives on in the notification area.
void hide_on_close(Window& window, WindowEvent& event);

// Runs in the running process when the program is launched again: shows and focuses "main".
// The arguments and folder are not examined here; deep links travel separately.
void on_second_instance(App& app, const std::vector<std::string>& args, const std::string& cwd);

} // namespace norv
