#pragma once

#include "app_context.hpp"

#include <array>
#include <optional>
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

// The routes whose last segment is an id ("/alerts/<id>"). The static export holds one page
// for each, under the placeholder id, and that page reads the real id from the address.
inline constexpr std::array<std::string_view, 3> DETAIL_ROUTE_PREFIXES = {"alerts", "partners", "inspect"};
inline constexpr std::string_view DETAIL_ROUTE_PLACEHOLDER_ID = "_";

// The packed path that answers an address of a detail route, given the raw URL path (still
// percent-encoded, possibly with a query): "/alerts/<id>" is the route's page
// "/alerts/_"; with the router's "_rsc" query, "/alerts/<id>.txt" is its data
// "/alerts/_.txt"; "/alerts/<id>/__next.<segment>.txt" is the data file
// "/alerts/_/__next.<segment>.txt". Nothing for any other address, for an empty id, and
// for an id that is "." or ".." once decoded.
std::optional<std::string> detail_route_asset(std::string_view raw_path);

// Serves the packed page at `path` (the URL path, possibly with a query): "/x" finds
// "x", "x.html" or "x/index.html"; an address of a detail route finds that route's one
// page or data file; anything else is "404.html" with status 404. HTML pages carry the
// production policy with their own inline-script hashes added to script-src.
AssetResponse serve_asset(const AppContext& context, std::string_view path);

} // namespace norv
