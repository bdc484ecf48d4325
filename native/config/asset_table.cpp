/*
 * Linear scan that returns the first asset whose path matches exactly, otherwise nullptr.
 */
#include "asset_table.hpp"

namespace norv {

const PackedAsset* AssetTable::find(std::string_view path) const {
    for (const auto& asset : assets) {
        if (asset.path == path) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace norv
