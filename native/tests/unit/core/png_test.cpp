/*
 * Checks decode_png_rgba against PNG files that encode_png builds in memory and against the tray
 * icons on disk. Eight-bit RGBA comes back byte for byte, and eight-bit RGB gains an alpha of 255.
 * Grey, grey with alpha, indexed and 16-bit images are refused with fixed messages, and empty,
 * foreign or cut-off bytes give an error with a common prefix.
 */
#include "core/png.hpp"

#include "unit/health/health_fakes.hpp"
#include "unit/health/png_writer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace norv {
namespace {

using testing::encode_png;

TEST(DecodePngRgba, TakesRgbaAsStoredAndGivesRgbAnOpaqueAlpha) {
    // The second pixel has an alpha of 0 but colours 5, 6, 7, and they must come back unchanged.
    std::vector<std::uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 0};
    auto decoded = decode_png_rgba(encode_png(2, 1, PNG_COLOR_TYPE_RGBA, 8, rgba));
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(decoded->rgba, rgba);
    EXPECT_EQ(decoded->width, 2u);
    EXPECT_EQ(decoded->height, 1u);

    std::vector<std::uint8_t> rgb(16 * 16 * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        // Taking i modulo 251 keeps every value below 256, and since 251 is not a multiple of 3
        // the same value lands on different channels from pixel to pixel, so swapped channels
        // would show.
        rgb[i] = static_cast<std::uint8_t>(i % 251);
    }
    auto widened = decode_png_rgba(encode_png(16, 16, PNG_COLOR_TYPE_RGB, 8, rgb));
    ASSERT_TRUE(widened) << widened.error();
    // 256 pixels of three bytes become 256 of four: 768 input bytes give 1024.
    ASSERT_EQ(widened->rgba.size(), 1024u);
    for (std::size_t pixel = 0; pixel < 256; ++pixel) {
        EXPECT_EQ(widened->rgba[pixel * 4 + 0], rgb[pixel * 3 + 0]);
        EXPECT_EQ(widened->rgba[pixel * 4 + 2], rgb[pixel * 3 + 2]);
        EXPECT_EQ(widened->rgba[pixel * 4 + 3], 255);
    }
}

TEST(DecodePngRgba, RefusesWhatWouldNeedAConversion) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"grey", encode_png(2, 2, PNG_COLOR_TYPE_GRAY, 8, std::vector<std::uint8_t>(4, 9)),
         "Unsupported PNG color type"},
        {"grey with alpha", encode_png(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, std::vector<std::uint8_t>(8, 9)),
         "Unsupported PNG color type"},
        {"indexed", encode_png(2, 2, PNG_COLOR_TYPE_PALETTE, 8, std::vector<std::uint8_t>(4, 1)),
         "Unsupported PNG color type"},
        {"16-bit RGBA", encode_png(1, 1, PNG_COLOR_TYPE_RGBA, 16, std::vector<std::uint8_t>(8, 9)),
         "Unsupported PNG bit depth: 16"},
    };
    for (const auto& c : cases) {
        auto decoded = decode_png_rgba(c.file);
        ASSERT_FALSE(decoded) << c.name;
        EXPECT_EQ(decoded.error(), c.error) << c.name;
    }
}

TEST(DecodePngRgba, ReportsBrokenFiles) {
    std::vector<std::uint8_t> file =
        encode_png(4, 4, PNG_COLOR_TYPE_RGBA, 8, std::vector<std::uint8_t>(64, 7));
    // Half of a valid 4x4 file starts like a PNG but stops early.
    std::vector<std::uint8_t> truncated(file.begin(), file.begin() + static_cast<long>(file.size() / 2));
    for (const auto& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{'n', 'o', 't'}, truncated}) {
        auto decoded = decode_png_rgba(bytes);
        ASSERT_FALSE(decoded);
        // Only the prefix is checked; the rest of the message is left to the decoder.
        EXPECT_TRUE(decoded.error().starts_with("Failed to decode PNG: ")) << decoded.error();
    }
}

TEST(DecodePngRgba, ReadsTheShippedTrayIcons) {
    for (const char* name : {"tray-green.png", "tray-yellow.png", "tray-red.png", "tray-gray.png"}) {
        std::ifstream file(testing::shipped_icons_dir() / "tray" / name, std::ios::binary);
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                        std::istreambuf_iterator<char>());
        auto decoded = decode_png_rgba(bytes);
        ASSERT_TRUE(decoded) << name << ": " << decoded.error();
        // Each icon must be 32 by 32, so 4096 bytes of RGBA.
        EXPECT_EQ(decoded->width, 32u);
        EXPECT_EQ(decoded->height, 32u);
        EXPECT_EQ(decoded->rgba.size(), 32u * 32u * 4u);
    }
}

} // namespace
} // namespace norv
