#pragma once

#include "shell/window_state_file.hpp"

#include <vector>

namespace norv {

// A monitor's work area: the part of its screen that windows may cover, in the desktop's
// coordinates.
struct ScreenArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The part of a window that must show on some monitor for the user to reach it: a stretch
// of its top edge (where the page draws its title bar) this wide and this tall.
inline constexpr int REACHABLE_WIDTH = 120;
inline constexpr int REACHABLE_HEIGHT = 40;

// Where a saved window goes on the monitors there are now. Its size is clamped to the work
// area of the monitor it mostly lies on (the nearest one when it lies on none); a window
// whose top edge does not show a reachable part on any monitor is moved onto that monitor
// whole. With no monitor known the saved geometry stays as it is.
WindowGeometry place_on_screen(WindowGeometry saved, const std::vector<ScreenArea>& areas);

} // namespace norv
