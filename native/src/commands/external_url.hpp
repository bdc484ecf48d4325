#pragma once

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

} // namespace norv
