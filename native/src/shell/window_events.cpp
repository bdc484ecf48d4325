#include "shell/window_events.hpp"

namespace norv {

void hide_on_close(Window& window, WindowEvent& event) {
    if (event.kind != WindowEventKind::CloseRequested) {
        return;
    }
    event.close_cancelled = true;
    // A failed hide leaves the window as it was; there is nothing better to do.
    (void)window.hide();
}

void on_second_instance(App& app, const std::vector<std::string>& /*args*/, const std::string& /*cwd*/) {
    Window* window = main_window(app);
    if (!window) {
        return;
    }
    (void)window->show();
    (void)window->set_focus();
}

} // namespace norv
