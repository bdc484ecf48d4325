#pragma once

#include "app_context.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace norv {

struct AssetResponse {
    int status = 200;
    std::string mime;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// Serves the packed page at `path` (the URL path, possibly with a query): "/x" finds
// "x", "x.html" or "x/index.html"; anything else is "404.html" with status 404. HTML pages
// carry the production policy with their own inline-script hashes added to script-src.
AssetResponse serve_asset(const AppContext& context, std::string_view path);

} // namespace norv
