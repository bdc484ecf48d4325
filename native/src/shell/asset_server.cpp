/*
 * Answers the web view's requests from the static export packed into the binary. A decoded path is
 * looked up as a file, an extensionless page or a folder index; failing that, a detail route's
 * address is mapped to its placeholder page or data file. Misses get the packed 404 page with
 * status 404. Each hit is Brotli-decompressed, and HTML answers carry a script policy built from
 * that page's own inline-script hashes.
 */
#include "shell/asset_server.hpp"

#include "core/codec.hpp"
#include "core/url_encoding.hpp"

#include <algorithm>

namespace norv {

namespace {

// The empty check must come first, because path.back() below needs a character. "/about/" tries
// "/about/", then "/about.html", then "/about/index.html".
const PackedAsset* resolve(const AssetTable& table, const std::string& path) {
    if (path == "/" || path.empty()) {
        return table.find("/index.html");
    }
    if (const auto* exact = table.find(path)) {
        return exact;
    }
    std::string trimmed = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (const auto* html = table.find(trimmed + ".html")) {
        return html;
    }
    return table.find(trimmed + "/index.html");
}

bool is_html(const PackedAsset& asset) { return asset.mime.starts_with("text/html"); }

// The path's segments after its leading "/", a trailing "/" ignored.
std::vector<std::string_view> split_segments(std::string_view path) {
    // A path without a leading "/" gives no segments; "/alerts/42/" gives "alerts" and "42".
    std::vector<std::string_view> segments;
    if (!path.starts_with('/')) {
        return segments;
    }
    path.remove_prefix(1);
    if (path.ends_with('/')) {
        path.remove_suffix(1);
    }
    while (true) {
        const auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) {
            break;
        }
        path.remove_prefix(slash + 1);
    }
    return segments;
}

bool is_usable_id(std::string_view raw_segment) {
    // Checked after decoding, so "%2E%2E" is refused like "..".
    const std::string id = percent_decode(raw_segment);
    return !id.empty() && id != "." && id != "..";
}

// The router marks its data requests with the "_rsc" query parameter.
bool is_router_data_query(std::string_view query) {
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // A bare "_rsc" or an "_rsc=<value>" pair counts; "_rscx=1" does not.
        if (pair == "_rsc" || pair.starts_with("_rsc=")) {
            return true;
        }
        if (amp == std::string_view::npos) {
            break;
        }
        query.remove_prefix(amp + 1);
    }
    return false;
}

} // namespace

std::optional<std::string> detail_route_asset(std::string_view raw_path) {
    // There is a query only when "?" comes before any "#"; "#a?b" has none.
    const auto end = raw_path.find_first_of("?#");
    const std::string_view path = raw_path.substr(0, end);
    std::string_view query;
    if (end != std::string_view::npos && raw_path[end] == '?') {
        query = raw_path.substr(end + 1);
        query = query.substr(0, query.find('#'));
    }
    const auto segments = split_segments(path);
    if (segments.size() < 2 || segments.size() > 3) {
        return std::nullopt;
    }
    const std::string_view prefix = segments[0];
    if (std::find(DETAIL_ROUTE_PREFIXES.begin(), DETAIL_ROUTE_PREFIXES.end(), prefix) ==
        DETAIL_ROUTE_PREFIXES.end()) {
        return std::nullopt;
    }
    const std::string route = "/" + std::string(prefix) + "/" + std::string(DETAIL_ROUTE_PLACEHOLDER_ID);
    std::string_view id = segments[1];
    if (segments.size() == 3) {
        // One of the router's data files for the route's segments; its name never holds a "/".
        const std::string file = percent_decode(segments[2]);
        // The name is checked after decoding, so an encoded "%2F" cannot add a level. Example:
        // "/alerts/42/__next.alerts.txt" gives "/alerts/_/__next.alerts.txt".
        if (!is_usable_id(id) || !file.starts_with("__next.") || !file.ends_with(".txt") ||
            file.find('/') != std::string::npos) {
            return std::nullopt;
        }
        return route + "/" + file;
    }
    constexpr std::string_view DATA_SUFFIX = ".txt";
    // Example: "/alerts/42.txt?_rsc=1" gives "/alerts/_.txt". Without "_rsc", the same path is the
    // page "/alerts/_" for the id "42.txt".
    if (is_router_data_query(query) && id.ends_with(DATA_SUFFIX)) {
        id.remove_suffix(DATA_SUFFIX.size());
        return is_usable_id(id) ? std::optional(route + std::string(DATA_SUFFIX)) : std::nullopt;
    }
    return is_usable_id(id) ? std::optional(route) : std::nullopt;
}

AssetResponse serve_asset(const AppContext& context, std::string_view raw_path) {
    AssetResponse response;
    // A real packed file is tried first, so it wins over a detail route of the same shape.
    // detail_route_asset gets the raw path because it splits the path before decoding it.
    std::string path = percent_decode(raw_path.substr(0, raw_path.find_first_of("?#")));
    const AssetTable& table = *context.assets;
    const PackedAsset* asset = resolve(table, path);
    if (!asset) {
        if (auto detail = detail_route_asset(raw_path)) {
            asset = resolve(table, *detail);
        }
    }
    // The status stays 404 even when the 404 page itself is served.
    if (!asset) {
        response.status = 404;
        asset = table.find("/404.html");
        if (!asset) {
            response.mime = "text/plain";
            response.body = "Not Found";
            return response;
        }
    }
    // An entry that fails to decompress is answered with status 500 and the decoder's error as its
    // body.
    auto body = brotli_decompress(asset->compressed, asset->size);
    if (!body) {
        response.status = 500;
        response.mime = "text/plain";
        response.body = body.error();
        return response;
    }
    response.body = std::move(*body);
    response.mime = std::string(asset->mime);
    // The 404 page is HTML too, so it gets its policy the same way.
    if (is_html(*asset)) {
        std::vector<std::string> hashes(asset->script_hashes.begin(), asset->script_hashes.end());
        response.headers.emplace_back(
            "Content-Security-Policy",
            context.config.production_csp.with_sources("script-src", hashes).to_string());
    }
    return response;
}

} // namespace norv
