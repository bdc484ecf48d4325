/*
 * Assembles the immutable AppContext from the built-in configuration. It checks the version text
 * and the single-window layout before filling the remaining fields.
 */
#include "app_context.hpp"

namespace norv {

// Relies on build_app_context having refused any configuration without exactly one window.
const WindowConfig& AppContext::main_window_config() const { return config.windows.front(); }

Result<std::shared_ptr<const AppContext>> build_app_context(const AssetTable& assets,
                                                            IconDecoder load_default_icon) {
    auto context = std::make_shared<AppContext>();
    context->config = make_app_config();
    context->package = make_package_info();
    auto version = parse_semver(context->package.version_text);
    if (!version) {
        return make_error("invalid package version \"" + context->package.version_text + "\"");
    }
    context->package.version = *version;
    if (context->config.dev_url.empty() || context->config.windows.size() != 1) {
        return make_error("invalid built-in window configuration");
    }
    // A missing or unusable icon is not worth failing start-up over.
    if (load_default_icon) {
        context->default_window_icon = load_default_icon();
    }
    // Only the address is kept, so the asset table must outlive the context.
    context->assets = &assets;
    context->access_control = resolve_capabilities();
    context->page_scripts = page_scripts();
    // Converted to a pointer to const, so no holder can change the context after start-up.
    return std::shared_ptr<const AppContext>(std::move(context));
}

} // namespace norv
