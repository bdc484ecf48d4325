#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace norv {

// "get_norv_status": the last status the health monitor read, or null before the first.
Result<OrderedJson> get_norv_status(App& app);

} // namespace norv
