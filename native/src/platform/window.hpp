#pragma once

#include "core/json.hpp"
#include "core/result.hpp"

#include <string>

namespace norv {

// A window of the shell with its web view. Members are called on the event loop's thread.
class Window {
public:
    virtual ~Window() = default;
    virtual const std::string& label() const = 0;
    // How many web views the window holds; a usable window holds exactly one.
    virtual int web_view_count() const = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> hide() = 0;
    virtual Result<void> set_focus() = 0;
    virtual bool is_visible() const = 0;
    // The title the window manager shows.
    virtual std::string title() const = 0;
    virtual Result<void> minimize() = 0;
    virtual Result<void> toggle_maximize() = 0;
    virtual bool is_maximized() const = 0;
    virtual Result<void> start_dragging() = 0;
    // Asks the window to close, as the page's close button or the window manager would.
    virtual Result<void> request_close() = 0;
};

// Looks windows up by label. Called on the event loop's thread.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    virtual Window* find_window(const std::string& label) = 0;
};

// Delivers events to the page. Safe to call from any thread.
class EventSink {
public:
    virtual ~EventSink() = default;
    virtual void emit(const std::string& event, const OrderedJson& payload) = 0;
};

} // namespace norv
