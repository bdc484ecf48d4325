#pragma once

#include "app/app.hpp"

#include <string>
#include <vector>

namespace norv {

// The deep-link listener: redeems each sign-in link among `urls` on the runtime.
void handle_deep_link(const AppHandle& app, const std::vector<std::string>& urls);

} // namespace norv
