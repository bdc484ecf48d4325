#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/system.hpp"

#include <optional>
#include <set>
#include <string>

namespace norv {

// The hosts https addresses may be opened on: four built-in hosts and the hosts of the
// URLs in four environment variables, read afresh on every call.
std::set<std::string> external_url_allowlist(const Environment& env);

// The host of the next allowlist variable from `index` on that yields one; advances
// `index` past it. None after the fourth variable.
std::optional<std::string> next_allowlist_env_host(const Environment& env, std::size_t& index);

// "open_external_url": opens an https address on an allowed host in the user's browser, or a
// message to the built-in support address in the user's mail client.
Result<OrderedJson> open_external_url(App& app, const std::string& url);

} // namespace norv
