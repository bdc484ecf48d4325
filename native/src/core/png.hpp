#pragma once

#include "core/result.hpp"
#include "platform/tray.hpp"

#include <cstdint>
#include <span>

namespace norv {

// Decodes the first image of a PNG file to 8-bit RGBA without any conversion of the
// stored pixels: RGBA is taken as it is, RGB gains an opaque alpha byte, and every other
// colour type (grey, grey with alpha, indexed) is refused with "Unsupported PNG color type".
// Images with 16-bit channels are refused too, since their bytes are not 8-bit RGBA.
Result<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> bytes);

} // namespace norv
