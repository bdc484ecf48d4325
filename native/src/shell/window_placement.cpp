/*
 * Fits a saved window geometry onto the current monitors' work areas. Zero-sized areas are dropped
 * first. The home area is the one with the largest pixel overlap with the window, or, when the
 * window overlaps none, the one nearest the window's centre. The window is shrunk to fit its home
 * area, and moved into it only when no monitor shows a reachable stretch of its top edge. Edges
 * are summed in 64 bits, so x plus width cannot overflow int.
 */
#include "shell/window_placement.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>

namespace norv {

namespace {

struct Span {
    std::int64_t begin;
    std::int64_t end;
};

// Gives the length two half-open spans share, or 0 when they are apart: [0,100) and [80,200) give
// 20.
std::int64_t overlap(Span a, Span b) {
    return std::max<std::int64_t>(0, std::min(a.end, b.end) - std::max(a.begin, b.begin));
}

Span horizontal(const ScreenArea& area) { return {area.x, std::int64_t(area.x) + area.width}; }
Span vertical(const ScreenArea& area) { return {area.y, std::int64_t(area.y) + area.height}; }

std::int64_t covered(const WindowGeometry& window, const ScreenArea& area) {
    return overlap({window.x, std::int64_t(window.x) + window.width}, horizontal(area)) *
           overlap({window.y, std::int64_t(window.y) + window.height}, vertical(area));
}

// The distance from a point to the nearest point of the area, squared.
std::int64_t distance_squared(std::int64_t x, std::int64_t y, const ScreenArea& area) {
    const auto [left, right] = horizontal(area);
    const auto [top, bottom] = vertical(area);
    const std::int64_t dx = x < left ? left - x : (x > right ? x - right : 0);
    const std::int64_t dy = y < top ? top - y : (y > bottom ? y - bottom : 0);
    return dx * dx + dy * dy;
}

const ScreenArea& home_area(const WindowGeometry& window, const std::vector<ScreenArea>& areas) {
    const ScreenArea* best = &areas.front();
    // Because the start is below zero, the first area wins even with no overlap. Ties keep the
    // earlier area. The list must not be empty, since front() is taken.
    std::int64_t best_cover = -1;
    for (const auto& area : areas) {
        if (const auto cover = covered(window, area); cover > best_cover) {
            best = &area;
            best_cover = cover;
        }
    }
    if (best_cover > 0) {
        return *best;
    }
    const std::int64_t centre_x = std::int64_t(window.x) + window.width / 2;
    const std::int64_t centre_y = std::int64_t(window.y) + window.height / 2;
    std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
    for (const auto& area : areas) {
        if (const auto d = distance_squared(centre_x, centre_y, area); d < nearest) {
            best = &area;
            nearest = d;
        }
    }
    return *best;
}

// Whether a stretch of the window's top edge shows on some monitor.
bool reachable(const WindowGeometry& window, const std::vector<ScreenArea>& areas) {
    // A window narrower than 120 or shorter than 40 must show whole in that direction. One monitor
    // must hold both spans: a window at x=1900 and 800 wide, on a monitor ending at 1920, overlaps
    // only 20 px there.
    const std::int64_t need_width = std::min(REACHABLE_WIDTH, window.width);
    const std::int64_t need_height = std::min(REACHABLE_HEIGHT, window.height);
    const Span top_x{window.x, std::int64_t(window.x) + window.width};
    const Span top_y{window.y, std::int64_t(window.y) + need_height};
    return std::any_of(areas.begin(), areas.end(), [&](const ScreenArea& area) {
        return overlap(top_x, horizontal(area)) >= need_width &&
               overlap(top_y, vertical(area)) >= need_height;
    });
}

} // namespace

WindowGeometry place_on_screen(WindowGeometry saved, const std::vector<ScreenArea>& areas) {
    std::vector<ScreenArea> usable;
    std::copy_if(areas.begin(), areas.end(), std::back_inserter(usable),
                 [](const ScreenArea& area) { return area.width > 0 && area.height > 0; });
    if (usable.empty()) {
        return saved;
    }
    const ScreenArea& home = home_area(saved, usable);
    saved.width = std::min(saved.width, home.width);
    saved.height = std::min(saved.height, home.height);
    if (!reachable(saved, usable)) {
        // Width is already at most home.width, so the upper bound is never below home.x. For
        // example, home 0..1920 with width 800 turns x 3000 into 1120.
        saved.x = std::clamp(saved.x, home.x, home.x + home.width - saved.width);
        saved.y = std::clamp(saved.y, home.y, home.y + home.height - saved.height);
    }
    return saved;
}

} // namespace norv
