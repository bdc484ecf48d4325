// Shared test fixture implementation; it holds no tests of its own.
#include "unit/test_app.hpp"

namespace norv::testing {

namespace {
const AssetTable& empty_assets() {
    static const AssetTable table;
    return table;
}
} // namespace

TestApp::TestApp() {
    app = std::make_shared<App>(fixture.platform(), nullptr, 2);
    app->set_context(build_app_context(empty_assets()).value());
}

TestApp::~TestApp() {
    // Background tasks keep their own handle on the application, so it can outlive this
    // fixture; they are ended here, while the fake platform services they use still exist.
    app->end_runtime();
}

CapturedReply::Answer TestApp::call(const std::string& name, Json args) {
    auto reply = std::make_shared<CapturedReply>();
    auto result = dispatch_command(app, CommandCall{name, std::move(args), reply});
    if (result == DispatchResult::NotFound) {
        return {false, Json(command_not_found_text(name))};
    }
    return reply->wait();
}

} // namespace norv::testing
