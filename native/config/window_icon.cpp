/*
 * Converts the system's icon bitmaps into an RgbaImage and picks the icon size to request.
 */
#include "window_icon.hpp"

#include <algorithm>

namespace norv {

int icon_dimension(int system_value) { return system_value < 1 ? 32 : system_value; }

Result<RgbaImage> icon_bitmaps_to_rgba(std::span<const std::uint8_t> color_bgra,
                                       std::span<const std::uint8_t> mask_bgra, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t rows_read, bool has_color_bitmap) {
    if (!has_color_bitmap) {
        return make_error("monochrome icons are not supported");
    }
    // Widened to size_t before multiplying; a 32x32 icon gives 4096 bytes.
    const std::size_t pixel_bytes = std::size_t(width) * height * 4;
    if (rows_read < height || color_bgra.size() < pixel_bytes) {
        return make_error("failed to read the icon's colour bitmap");
    }
    RgbaImage image;
    image.width = width;
    image.height = height;
    image.rgba.assign(color_bgra.begin(), color_bgra.begin() + static_cast<std::ptrdiff_t>(pixel_bytes));

    bool has_alpha = false;
    // Byte 3 of each four-byte pixel is alpha. A single nonzero value means the colour bitmap
    // carries its own transparency.
    for (std::size_t i = 3; i < pixel_bytes; i += 4) {
        if (image.rgba[i] != 0) {
            has_alpha = true;
            break;
        }
    }
    if (!has_alpha) {
        if (mask_bgra.size() < pixel_bytes) {
            return make_error("failed to read the icon's mask bitmap");
        }
        for (std::size_t i = 0; i < pixel_bytes; i += 4) {
            // Any nonzero byte in the mask pixel marks that pixel transparent.
            const bool mask_set =
                mask_bgra[i] != 0 || mask_bgra[i + 1] != 0 || mask_bgra[i + 2] != 0 || mask_bgra[i + 3] != 0;
            image.rgba[i + 3] = mask_set ? 0 : 255;
        }
    }
    // Swapping bytes 0 and 2 turns blue, green, red, alpha into red, green, blue, alpha.
    for (std::size_t i = 0; i < pixel_bytes; i += 4) {
        std::swap(image.rgba[i], image.rgba[i + 2]);
    }
    return image;
}

} // namespace norv
