#pragma once

#include "platform/deep_links.hpp"
#include "platform/notifier.hpp"
#include "shell/platform_commands.hpp"
#include "shell/store_component.hpp"

#include <functional>
#include <optional>
#include <string>

namespace norv {

// The components' own platform commands: the store, the start's deep links, notifications,
// and the adapter's answers about the operating system.
class ShellComponents : public ComponentHost {
public:
    using OsCommand = std::function<Result<Json>(const std::string& command)>;

    struct Services {
        // None until the store component is registered; its commands then fail plainly.
        StoreComponent* store = nullptr;
        DeepLinks* deep_links = nullptr;
        Notifier* notifier = nullptr;
        OsCommand os;
    };

    explicit ShellComponents(Services services) : m_services(std::move(services)) {}
    void set_store(StoreComponent* store) { m_services.store = store; }
    void set_notifier(Notifier* notifier) { m_services.notifier = notifier; }

    Result<Json> call(const std::string& component, const std::string& command, const Json& args) override;

private:
    std::optional<Result<Json>> notification_command(const std::string& command, const Json& args);

    Services m_services;
};

} // namespace norv
