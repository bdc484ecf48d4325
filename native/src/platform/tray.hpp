#pragma once

#include "core/png.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace norv {

struct TrayMenuItem {
    // Empty for a separator.
    std::string id;
    std::string text;
    bool enabled = true;
};

struct TrayMenu {
    std::vector<TrayMenuItem> items;
};

using TrayMenuHandler = std::function<void(const std::string& item_id)>;

struct TrayIconSetup {
    std::string id;
    RgbaImage icon;
    TrayMenu menu;
    std::string tooltip;
    TrayMenuHandler on_menu_event;
};

// The notification-area icon. Called on the event loop's thread. Updates of an icon
// that does not exist fail and change nothing.
class Tray {
public:
    virtual ~Tray() = default;
    virtual Result<void> create(TrayIconSetup setup) = 0;
    virtual bool exists(const std::string& id) const = 0;
    virtual Result<void> set_icon(const std::string& id, const RgbaImage& icon) = 0;
    virtual Result<void> set_tooltip(const std::string& id, const std::string& tooltip) = 0;
    virtual Result<void> set_menu(const std::string& id, const TrayMenu& menu) = 0;
};

} // namespace norv
