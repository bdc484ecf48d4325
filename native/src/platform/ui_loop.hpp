#pragma once

#include <functional>

namespace norv {

// The event loop on the main thread. Window, web view, tray and menu work happens only
// there; every other thread reaches it through post().
class UiLoop {
public:
    virtual ~UiLoop() = default;
    // Runs `task` on the event loop's thread, later. Safe to call from any thread.
    virtual void post(std::function<void()> task) = 0;
    // Ends the event loop and the process with `code`, after the platform has saved
    // what it keeps (the window state).
    virtual void exit(int code) = 0;
};

} // namespace norv
