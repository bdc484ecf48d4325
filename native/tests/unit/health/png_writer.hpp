/*
 * Builds an in-memory PNG through libpng for decoder tests: the header, an optional palette, each
 * row in order and the end chunk all land in one byte vector.
 */
#pragma once

#include <png.h>

#include <cstdint>
#include <vector>

namespace norv::testing {

// Encodes raw rows as a PNG of any colour type and depth, so decoder tests can build
// exactly the file they need.
inline std::vector<std::uint8_t> encode_png(std::uint32_t width, std::uint32_t height, int color_type,
                                            int bit_depth, const std::vector<std::uint8_t>& raw) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            // libpng passes each output chunk here, and the io pointer is the result vector.
            auto* sink = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
            sink->insert(sink->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, width, height, bit_depth, color_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (color_type == PNG_COLOR_TYPE_PALETTE) {
        // Only indexes 0 and 1 are valid in palette images.
        png_color palette[2] = {{0, 0, 0}, {255, 0, 0}};
        png_set_PLTE(png, info, palette, 2);
    }
    png_write_info(png, info);
    // raw must hold height rows of equal length: a 4 by 2 RGB image at 8 bits is 24 bytes, so 12
    // per row.
    std::size_t row_bytes = raw.size() / height;
    for (std::uint32_t y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(raw.data() + y * row_bytes));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace norv::testing
