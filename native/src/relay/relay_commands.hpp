#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

#include <optional>
#include <string>

namespace norv {

// "start_relay": opens the account service's sign-in page in the user's browser.
Result<OrderedJson> start_relay(const AppHandle& app, const std::optional<std::string>& redirect_after);

// "complete_relay": redeems a relay token for the session. Runs on the runtime.
Result<OrderedJson> complete_relay(const AppHandle& app, const std::string& token);

} // namespace norv
