/*
 * Tests the file that keeps window geometry and the placement of a restored window.
 * serialize_window_states and parse_window_states turn a map of window labels to WindowGeometry
 * into text and back. Malformed input parses to an empty map rather than an error.
 * load_window_states returns no value for a missing, device or FIFO file, and save_window_states
 * creates the folders the path needs. place_on_screen fits a saved geometry onto the screen areas
 * there are now.
 */
#include "shell/window_placement.hpp"
#include "shell/window_state_file.hpp"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

using namespace norv;

TEST(WindowStateFile, KeepsAllSixPropertiesThroughARoundTrip) {
    // Fields in order: width, height, x, y, maximized, visible, decorated, fullscreen; the four
    // flags are set to true, false, false, true so that each check below tells them apart.
    WindowStates states{{"main", WindowGeometry{1300, 820, -40, 25, true, false, false, true}}};
    auto back = parse_window_states(serialize_window_states(states));
    ASSERT_EQ(back.count("main"), 1u);
    const auto& g = back["main"];
    EXPECT_EQ(std::tie(g.width, g.height, g.x, g.y),
              std::tie(states["main"].width, states["main"].height, states["main"].x, states["main"].y));
    EXPECT_TRUE(g.maximized);
    EXPECT_FALSE(g.visible);
    EXPECT_FALSE(g.decorated);
    EXPECT_TRUE(g.fullscreen);
}

TEST(WindowStateFile, UnreadableOrCorruptContentIsDroppedWithoutFailing) {
    // Each input yields an empty map: no text, text that is not JSON, an array, an entry that is
    // not an object, a text width, a zero width, a width too large for an int, and missing fields.
    const char* bad[] = {
        "",
        "not json",
        "[1,2,3]",
        R"({"main": 5})",
        R"({"main": {"width": "wide", "height": 800, "x": 0, "y": 0, "maximized": false, "visible": true,
           "decorated": false, "fullscreen": false}})",
        R"({"main": {"width": 0, "height": 800, "x": 0, "y": 0, "maximized": false, "visible": true,
           "decorated": false, "fullscreen": false}})",
        R"({"main": {"width": 99999999999, "height": 800, "x": 0, "y": 0, "maximized": false, "visible": true,
           "decorated": false, "fullscreen": false}})",
        R"({"main": {"width": 1280, "height": 800}})",
    };
    for (const char* text : bad) {
        EXPECT_TRUE(parse_window_states(text).empty()) << text;
    }
}

TEST(WindowStateFile, AMissingFileIsNoStateAndSavingCreatesTheFolder) {
    auto dir = std::filesystem::temp_directory_path() / "norv-window-state-test";
    // Removed first, so the file really is missing for the first load.
    std::filesystem::remove_all(dir);
    auto path = (dir / "nested" / ".window-state.json").string();
    EXPECT_FALSE(load_window_states(path).has_value());
    ASSERT_TRUE(
        save_window_states(path, {{"main", WindowGeometry{1100, 750, 10, 20, false, true, false, false}}}));
    auto loaded = load_window_states(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ((*loaded)["main"].width, 1100);
    std::filesystem::remove_all(dir);
}

// A load must neither read /dev/zero without end nor wait on opening a FIFO that has no writer.
TEST(WindowStateFile, ADeviceOrFifoInPlaceOfTheFileIsNoStateAndDoesNotBlock) {
    auto dir = std::filesystem::temp_directory_path() / "norv-window-state-hostile";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    EXPECT_FALSE(load_window_states((dir / "zero.json").string()).has_value());
    EXPECT_FALSE(load_window_states((dir / "fifo.json").string()).has_value());
    std::filesystem::remove_all(dir);
}

struct PlacementCase {
    const char* what;
    WindowGeometry saved;
    std::vector<ScreenArea> areas;
    // Listed as x, y, width, height, the order the check builds from the placed geometry.
    std::array<int, 4> expected; // x, y, width, height
};

TEST(WindowPlacement, KeepsARestoredWindowOnTheMonitorsThereAreNow) {
    const ScreenArea laptop{0, 0, 1280, 800};
    const ScreenArea right{1280, 0, 1920, 1080};
    // An area is given as x, y, width, height. Past the right edge: x 1250 with a width of 1100
    // would end at 2350, so x becomes 1280 - 1100 = 180, and y drops from 100 to 800 - 760 = 40,
    // bringing the window wholly onto the laptop. A window that already reaches onto the second
    // monitor is left as saved, and with no areas known nothing changes.
    const PlacementCase cases[] = {
        {"a window that fits stays", {1100, 760, 40, 30}, {laptop}, {40, 30, 1100, 760}},
        {"a giant size is clamped to the work area", {32767, 32767, 0, 0}, {laptop}, {0, 0, 1280, 800}},
        {"far off every monitor comes back onto the nearest",
         {1100, 760, -20000, -20000},
         {laptop},
         {0, 0, 1100, 760}},
        {"past the right edge comes back whole", {1100, 760, 1250, 100}, {laptop}, {180, 40, 1100, 760}},
        {"above the top edge (title bar hidden) comes down",
         {1100, 700, 50, -690},
         {laptop},
         {50, 0, 1100, 700}},
        {"a reachable part on the second monitor is enough",
         {1100, 760, 1200, 50},
         {laptop, right},
         {1200, 50, 1100, 760}},
        {"a monitor that went away sends it to the one left",
         {1100, 760, 2000, 100},
         {laptop},
         {180, 40, 1100, 760}},
        {"a size only the larger monitor fits is kept there",
         {1900, 1000, 1300, 10},
         {laptop, right},
         {1300, 10, 1900, 1000}},
        {"no monitor known keeps the saved geometry", {32767, 32767, 5, 5}, {}, {5, 5, 32767, 32767}},
    };
    for (const auto& c : cases) {
        auto placed = place_on_screen(c.saved, c.areas);
        EXPECT_EQ((std::array<int, 4>{placed.x, placed.y, placed.width, placed.height}), c.expected)
            << c.what;
    }
}
