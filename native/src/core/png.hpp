#pragma once

#include "core/result.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace norv {

// Straight RGBA pixels, four bytes a pixel, top row first.
struct RgbaImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Decodes the first image of a PNG file to 8-bit RGBA without any conversion of the
// stored pixels: RGBA is taken as it is, RGB gains an opaque alpha byte, and every other
// colour type (grey, grey with alpha, indexed) is refused with "Unsupported PNG color type".
// Images with 16-bit channels are refused too, since their bytes are not 8-bit RGBA.
Result<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> bytes);

} // namespace norv
