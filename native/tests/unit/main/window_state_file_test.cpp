/*
 * Checks the window-state file code. Serialization must keep every geometry field through a round
 * trip, and malformed text must parse to an empty map rather than fail. Load must report a missing
 * file, and save must create the missing folders.
 */
#include "main/window_state_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace norv;

TEST(WindowStateFile, KeepsAllSixPropertiesThroughARoundTrip) {
    // A negative x shows that off-screen positions survive the round trip.
    WindowStates states{{"main", WindowGeometry{1300, 820, -40, 25, true, false, false, true}}};
    auto back = parse_window_states(serialize_window_states(states));
    ASSERT_EQ(back.count("main"), 1u);
    const auto& g = back["main"];
    EXPECT_EQ(std::tie(g.width, g.height, g.x, g.y), std::tie(states["main"].width, states["main"].height,
                                                             states["main"].x, states["main"].y));
    EXPECT_TRUE(g.maximized);
    EXPECT_FALSE(g.visible);
    EXPECT_FALSE(g.decorated);
    EXPECT_TRUE(g.fullscreen);
}

TEST(WindowStateFile, UnreadableOrCorruptContentIsDroppedWithoutFailing) {
    // Each entry must give an empty map: empty text, non-JSON text, a top-level array, a window
    // that is not an object, a string width, a zero width, a width beyond int range, and missing
    // fields.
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
    // Removed first so that the load below really meets a missing file.
    std::filesystem::remove_all(dir);
    auto path = (dir / "nested" / ".window-state.json").string();
    // A missing file gives nullopt, not a map.
    EXPECT_FALSE(load_window_states(path).has_value());
    // The nested folder does not exist yet, so success means save created it.
    ASSERT_TRUE(save_window_states(path, {{"main", WindowGeometry{1100, 750, 10, 20, false, true, false, false}}}));
    auto loaded = load_window_states(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ((*loaded)["main"].width, 1100);
    std::filesystem::remove_all(dir);
}
