#pragma once

#include "core/png.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <span>

namespace norv {

// Turns an icon's 32-bit colour bitmap (blue, green, red, alpha; top row first) and its
// mask bitmap into straight RGBA. When no colour pixel carries alpha, the mask decides:
// alpha 255 where the mask pixel is zero, 0 where it is not. `rows_read` is how many rows
// the system returned; fewer than `height` is an error.
Result<RgbaImage> icon_bitmaps_to_rgba(std::span<const std::uint8_t> color_bgra,
                                       std::span<const std::uint8_t> mask_bgra, std::uint32_t width,
                                       std::uint32_t height, std::uint32_t rows_read, bool has_color_bitmap);

// The large-icon size to ask for: a system value below 1 is replaced by 32.
int icon_dimension(int system_value);

} // namespace norv
