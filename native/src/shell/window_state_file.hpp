#pragma once

#include <map>
#include <optional>
#include <string>

namespace norv {

// What the window-state component keeps for one window: size, position, and the
// maximized, visible, decorated and full-screen flags.
struct WindowGeometry {
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool maximized = false;
    bool visible = true;
    bool decorated = false;
    bool fullscreen = false;
};

using WindowStates = std::map<std::string, WindowGeometry>;

// Reads the file's text. Anything unreadable, corrupt or out of range is dropped, window by
// window: a bad file never stops the program from starting.
WindowStates parse_window_states(const std::string& text);
std::string serialize_window_states(const WindowStates& states);

std::optional<WindowStates> load_window_states(const std::string& path);
// Writes through a temporary file and a rename, so a crash never leaves half a file.
bool save_window_states(const std::string& path, const WindowStates& states);

// Records one window's geometry in the file, keeping the other windows' entries.
bool save_window_geometry(const std::string& path, const std::string& label, const WindowGeometry& geometry);

} // namespace norv
