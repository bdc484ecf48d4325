#pragma once

#include "app_config.hpp"
#include "asset_table.hpp"
#include "capabilities.hpp"
#include "core/png.hpp"
#include "core/result.hpp"
#include "page_scripts.hpp"

#include <memory>
#include <optional>

namespace norv {

// Everything the shell runs the application with. Built once before the event loop and
// never changed afterwards.
struct AppContext {
    AppConfig config;
    PackageInfo package;
    std::optional<RgbaImage> default_window_icon;
    const AssetTable* assets = nullptr;
    AccessControl access_control;
    std::vector<PageScript> page_scripts;

    const WindowConfig& main_window_config() const;
};

// The window icon as the executable carries it (a PNG on this platform), decoded by the
// adapter that owns the image library; empty when the executable carries none.
using IconDecoder = std::optional<RgbaImage> (*)();

Result<std::shared_ptr<const AppContext>> build_app_context(const AssetTable& assets,
                                                            IconDecoder load_default_icon = nullptr);

} // namespace norv
