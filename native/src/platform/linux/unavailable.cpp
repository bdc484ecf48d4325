/*
 * Implements every tray, notification, credential store, process and HTTP method as a failure
 * built by one helper that names the missing service. The one exception is exists, which answers
 * without an error and reports that no tray icon exists.
 */
#include "platform/linux/unavailable.hpp"

namespace norv {

namespace {
// Builds the reason from the service phrase: "the tray" gives "the tray is not available in this
// build".
Error unavailable(const char* what) {
    return make_error(std::string(what) + " is not available in this build");
}
} // namespace

Result<void> UnavailableServices::create(TrayIconSetup) { return unavailable("the tray"); }
// Returns false for any id, which agrees with create never making an icon.
bool UnavailableServices::exists(const std::string&) const { return false; }
Result<void> UnavailableServices::set_icon(const std::string&, const RgbaImage&) {
    return unavailable("the tray");
}
Result<void> UnavailableServices::set_tooltip(const std::string&, const std::string&) {
    return unavailable("the tray");
}
Result<void> UnavailableServices::set_menu(const std::string&, const TrayMenu&) {
    return unavailable("the tray");
}
Result<void> UnavailableServices::show(const std::string&, const std::string&) {
    return unavailable("notifications");
}
// The same bare Error becomes the failed Result of each method's own type, whether void, optional
// string, child process pointer or response.
Result<std::optional<std::string>> UnavailableServices::read(const std::string&, const std::string&) {
    return unavailable("the credential store");
}
Result<void> UnavailableServices::write(const std::string&, const std::string&, const std::string&) {
    return unavailable("the credential store");
}
Result<void> UnavailableServices::remove(const std::string&, const std::string&) {
    return unavailable("the credential store");
}
Result<std::unique_ptr<ChildProcess>> UnavailableServices::spawn(const SpawnOptions&) {
    return unavailable("starting processes");
}
Result<HttpResponse> UnavailableServices::send(const HttpRequest&) { return unavailable("HTTP"); }

} // namespace norv
