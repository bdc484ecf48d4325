#pragma once

#include "platform/tray.hpp"

#include <memory>
#include <string>

namespace norv {

// The tray as an Ayatana AppIndicator (a StatusNotifierItem on the session bus) with a
// GTK menu. The item takes its icon by name from a theme folder, so each decoded icon is
// written as a PNG file into a private folder under the user's runtime folder. Hosts of
// this protocol have no separate tooltip, so the tooltip is carried as the item's title
// and its icon description. Called on the event loop's thread only.
class AppIndicatorTray : public Tray {
public:
    AppIndicatorTray();
    ~AppIndicatorTray() override;
    AppIndicatorTray(const AppIndicatorTray&) = delete;
    AppIndicatorTray& operator=(const AppIndicatorTray&) = delete;

    Result<void> create(TrayIconSetup setup) override;
    bool exists(const std::string& id) const override;
    Result<void> set_icon(const std::string& id, const RgbaImage& icon) override;
    Result<void> set_tooltip(const std::string& id, const std::string& tooltip) override;
    Result<void> set_menu(const std::string& id, const TrayMenu& menu) override;

    // The folder the icon files are written to; empty before creation.
    const std::string& icon_folder() const;

private:
    struct Item;
    std::unique_ptr<Item> m_item;
};

} // namespace norv
