/*
 * Answers page requests from the packed asset table. The path is cut at ? or #, percent-decoded,
 * matched to an asset and Brotli-decompressed, and HTML pages also get a Content-Security-Policy
 * header. A missing page falls back to 404.html with status 404, or to plain text when that page
 * is absent too. A failed decompression gives 500 with the error text.
 */
#include "main/asset_server.hpp"

#include "core/codec.hpp"

namespace norv {

namespace {

std::string percent_decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Only a % followed by two hex digits is decoded, e.g. "%2F" gives "/"; a malformed one
        // such as "%zz" is kept as written.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

const PackedAsset* resolve(const AssetTable& table, const std::string& path) {
    if (path == "/" || path.empty()) {
        return table.find("/index.html");
    }
    if (const auto* exact = table.find(path)) {
        return exact;
    }
    // One trailing slash is dropped before the suffix lookups, so "/docs/" tries "/docs.html" and
    // then "/docs/index.html"; the exact lookup before this used the path as is.
    std::string trimmed = path.back() == '/' ? path.substr(0, path.size() - 1) : path;
    if (const auto* html = table.find(trimmed + ".html")) {
        return html;
    }
    return table.find(trimmed + "/index.html");
}

bool is_html(const PackedAsset& asset) { return asset.mime.starts_with("text/html"); }

} // namespace

AssetResponse serve_asset(const AppContext& context, std::string_view raw_path) {
    AssetResponse response;
    std::string path = percent_decode(raw_path.substr(0, raw_path.find_first_of("?#")));
    const AssetTable& table = *context.assets;
    const PackedAsset* asset = resolve(table, path);
    if (!asset) {
        response.status = 404;
        asset = table.find("/404.html");
        if (!asset) {
            response.mime = "text/plain";
            response.body = "Not Found";
            return response;
        }
    }
    // The 404 page goes through this step too, so if it fails to decompress the status becomes
    // 500.
    auto body = brotli_decompress(asset->compressed, asset->size);
    if (!body) {
        response.status = 500;
        response.mime = "text/plain";
        response.body = body.error();
        return response;
    }
    response.body = std::move(*body);
    response.mime = std::string(asset->mime);
    if (is_html(*asset)) {
        // The asset's own hashes are copied into strings and added to script-src of the configured
        // production policy.
        std::vector<std::string> hashes(asset->script_hashes.begin(), asset->script_hashes.end());
        response.headers.emplace_back("Content-Security-Policy",
                                      context.config.production_csp.with_sources("script-src", hashes).to_string());
    }
    return response;
}

} // namespace norv
