/*
 * Reads and writes the window-state file, a JSON object from window label to an object of eight
 * fields. Parsing keeps only complete, in-range entries. Writing emits the fields in a fixed order
 * with two-space indentation, through a temporary file that is then renamed over the target.
 * save_window_geometry reads the file, replaces one label and writes the whole map back.
 */
#include "shell/window_state_file.hpp"

#include "core/json.hpp"
#include "platform/bounded_file.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace norv {

namespace {

// This is 2^20, so width and height range over 1..2^20 and x and y over -2^20..2^20.
constexpr int MAX_COORDINATE = 1 << 20;

std::optional<int> read_int(const Json& object, const char* key, int min, int max) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) {
        return std::nullopt;
    }
    // Only integer numbers pass the check above. Reading into 64 bits before the inclusive range
    // check rejects a huge value instead of truncating it.
    auto value = found->get<std::int64_t>();
    if (value < min || value > max) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<bool> read_bool(const Json& object, const char* key) {
    auto found = object.find(key);
    // Only JSON true or false count; 0 or 1 is rejected.
    if (found == object.end() || !found->is_boolean()) {
        return std::nullopt;
    }
    return found->get<bool>();
}

std::optional<WindowGeometry> read_geometry(const Json& object) {
    if (!object.is_object()) {
        return std::nullopt;
    }
    auto width = read_int(object, "width", 1, MAX_COORDINATE);
    auto height = read_int(object, "height", 1, MAX_COORDINATE);
    auto x = read_int(object, "x", -MAX_COORDINATE, MAX_COORDINATE);
    auto y = read_int(object, "y", -MAX_COORDINATE, MAX_COORDINATE);
    auto maximized = read_bool(object, "maximized");
    auto visible = read_bool(object, "visible");
    auto decorated = read_bool(object, "decorated");
    auto fullscreen = read_bool(object, "fullscreen");
    // All eight fields are required, so one missing or bad field drops that window's whole entry.
    if (!width || !height || !x || !y || !maximized || !visible || !decorated || !fullscreen) {
        return std::nullopt;
    }
    return WindowGeometry{*width, *height, *x, *y, *maximized, *visible, *decorated, *fullscreen};
}

} // namespace

WindowStates parse_window_states(const std::string& text) {
    WindowStates states;
    auto json = parse_json(text);
    // Text that does not parse, or is not an object, gives an empty map.
    if (!json || !json->is_object()) {
        return states;
    }
    for (const auto& [label, value] : json->items()) {
        if (auto geometry = read_geometry(value)) {
            states[label] = *geometry;
        }
    }
    return states;
}

std::string serialize_window_states(const WindowStates& states) {
    OrderedJson out = OrderedJson::object();
    for (const auto& [label, g] : states) {
        out[label] = {{"width", g.width},
                      {"height", g.height},
                      {"x", g.x},
                      {"y", g.y},
                      {"maximized", g.maximized},
                      {"visible", g.visible},
                      {"decorated", g.decorated},
                      {"fullscreen", g.fullscreen}};
    }
    return out.dump(2);
}

std::optional<WindowStates> load_window_states(const std::string& path) {
    auto file = read_bounded_file(path, WINDOW_STATE_FILE_CAP);
    // A failed bounded read gives nullopt, while a file that reads but does not parse gives an
    // empty map.
    if (!file.read()) {
        return std::nullopt;
    }
    return parse_window_states(file.text);
}

bool save_window_states(const std::string& path, const WindowStates& states) {
    std::error_code ec;
    // A failure here shows up as the temporary file failing to open.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        out << serialize_window_states(states);
        if (!out.flush()) {
            return false;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    return !ec;
}

bool save_window_geometry(const std::string& path, const std::string& label, const WindowGeometry& geometry) {
    // A file that cannot be read counts as empty, so the written result then holds only this
    // label.
    WindowStates states = load_window_states(path).value_or(WindowStates{});
    states[label] = geometry;
    return save_window_states(path, states);
}

} // namespace norv
