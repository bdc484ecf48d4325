#include "platform/linux/webkit_footprint.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace norv {

namespace {

constexpr std::string_view DRI_FOLDER = "/dev/dri";
constexpr std::string_view RENDER_NODE_PREFIX = "renderD";

// The web process starts releasing caches above a third of this and frees all it can
// above half; it is never killed for its size. Releasing is not cheap, and it is done
// again at every poll for as long as the page stays that large: above the first
// threshold it empties the font, glyph, selector and layout caches, above the second it
// also throws away every compiled script and collects the heap. So both thresholds sit
// above what a screen legitimately holds (the queue of 10,000 cases keeps about
// 420 MiB): a limit of 300 MiB had that queue recompiling its script every 5 s, each
// time standing the page still for up to a quarter of a second, and saved nothing
// measurable at start.
constexpr guint MEMORY_LIMIT_MIB = 2048;
constexpr double CONSERVATIVE_THRESHOLD = 0.33;
constexpr double STRICT_THRESHOLD = 0.5;
constexpr double POLL_INTERVAL_SECONDS = 5;

} // namespace

bool has_hardware_rendering() {
    DIR* folder = opendir(std::string(DRI_FOLDER).c_str());
    if (!folder) {
        return false;
    }
    bool found = false;
    while (dirent* entry = readdir(folder)) {
        if (!std::string_view(entry->d_name).starts_with(RENDER_NODE_PREFIX)) {
            continue;
        }
        const std::string path = std::string(DRI_FOLDER) + "/" + entry->d_name;
        const int descriptor = open(path.c_str(), O_RDWR | O_CLOEXEC);
        if (descriptor >= 0) {
            close(descriptor);
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

WebKitWebContext* new_lean_web_context() {
    WebKitMemoryPressureSettings* pressure = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(pressure, MEMORY_LIMIT_MIB);
    webkit_memory_pressure_settings_set_conservative_threshold(pressure, CONSERVATIVE_THRESHOLD);
    webkit_memory_pressure_settings_set_strict_threshold(pressure, STRICT_THRESHOLD);
    webkit_memory_pressure_settings_set_kill_threshold(pressure, 0);
    webkit_memory_pressure_settings_set_poll_interval(pressure, POLL_INTERVAL_SECONDS);
    auto* context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
    // One page that is never navigated away from needs no back-forward cache and only a
    // small memory cache.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

void apply_footprint_settings(WebKitSettings* settings) {
    if (!has_hardware_rendering()) {
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }
}

} // namespace norv
