/*
 * Declares one class that stands in for five platform interfaces at once, so an adapter can hand
 * the same object to the tray, notifier, credential, process and HTTP slots. Each override is
 * defined to fail with a plain reason.
 */
#pragma once

#include "platform/credential_store.hpp"
#include "platform/http_client.hpp"
#include "platform/notifier.hpp"
#include "platform/process.hpp"
#include "platform/tray.hpp"

namespace norv {

// Services this build does not carry yet. Every call fails with a plain reason; none
// pretends to succeed.
class UnavailableServices : public Tray,
                            public Notifier,
                            public CredentialStore,
                            public ProcessSpawner,
                            public HttpClient {
public:
    Result<void> create(TrayIconSetup setup) override;
    // This is the only member that does not return a failed Result; it always answers false.
    bool exists(const std::string& id) const override;
    Result<void> set_icon(const std::string& id, const RgbaImage& icon) override;
    Result<void> set_tooltip(const std::string& id, const std::string& tooltip) override;
    Result<void> set_menu(const std::string& id, const TrayMenu& menu) override;
    Result<void> show(const std::string& title, const std::string& body) override;
    Result<std::optional<std::string>> read(const std::string& service, const std::string& user) override;
    Result<void> write(const std::string& service, const std::string& user,
                       const std::string& secret) override;
    Result<void> remove(const std::string& service, const std::string& user) override;
    // On failure no ChildProcess is created, so the caller never receives an object to own.
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) override;
    Result<HttpResponse> send(const HttpRequest& request) override;
};

} // namespace norv
