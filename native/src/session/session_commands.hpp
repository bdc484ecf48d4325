#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"

namespace norv {

// "get_session": the signed-in session, or null.
Result<OrderedJson> get_session(App& app);

// "sign_out": forgets the stored tokens and announces the signed-out state.
Result<OrderedJson> sign_out(const AppHandle& app);

} // namespace norv
