#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace norv {

// One packed file of the web interface, brotli-compressed.
struct PackedAsset {
    std::string_view path; // "/index.html"
    std::string_view mime;
    std::span<const std::uint8_t> compressed;
    std::size_t size = 0; // uncompressed
    // For HTML pages: "'sha256-...'" for each inline script element.
    std::vector<std::string_view> script_hashes;
};

struct AssetTable {
    std::vector<PackedAsset> assets;

    const PackedAsset* find(std::string_view path) const;
};

// The table the build packs into the executable.
const AssetTable& packed_assets();

} // namespace norv
