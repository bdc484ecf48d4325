/*
 * Decodes an in-memory PNG into 8-bit RGBA through libpng. decode_png_rgba owns the buffers and
 * hands them to read_png, which uses a Reader as both the byte source and the error-message sink;
 * a libpng error jumps back to read_png's setjmp. Only 8-bit RGB and RGBA images are read into
 * pixels. For other kinds read_png still succeeds with just the header filled, and decode_png_rgba
 * turns that header into an error. RGB rows are widened to RGBA afterwards.
 */
#include "core/png.hpp"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

namespace norv {

namespace {

// Shared by the read and error callbacks: `offset` is how far libpng has read into `bytes`, and
// `message` keeps the error text for the caller.
struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t offset = 0;
    char message[256] = {};
};

void read_bytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Comparing against the remaining count instead of offset + count cannot overflow. A short
    // file raises a libpng error instead of reading past the span.
    if (count > reader->bytes.size() - reader->offset) {
        png_error(png, "unexpected end of file");
    }
    std::memcpy(out, reader->bytes.data() + reader->offset, count);
    reader->offset += count;
}

void on_error(png_structp png, png_const_charp message) {
    auto* reader = static_cast<Reader*>(png_get_error_ptr(png));
    // Copying at most size - 1 bytes leaves the zero-initialised last byte as the terminator, so a
    // long message is cut but stays terminated.
    std::strncpy(reader->message, message ? message : "unknown error", sizeof(reader->message) - 1);
    // png_longjmp does not return. Control resumes at the setjmp in read_png with a nonzero value.
    png_longjmp(png, 1);
}

// Warnings are dropped; only errors stop the decode.
void on_warning(png_structp, png_const_charp) {}

struct Header {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bit_depth = 0;
    int color_type = 0;
    std::size_t row_bytes = 0;
};

// The libpng part. Only C calls and objects built before setjmp live in this frame, so
// the long jump of an error skips no destructor.
bool read_png(Reader& reader, Header& header, std::vector<std::uint8_t>& pixels,
              std::vector<png_bytep>& rows) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, on_error, on_warning);
    if (!png) {
        std::strncpy(reader.message, "out of memory", sizeof(reader.message) - 1);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    // setjmp returns 0 on the first pass and nonzero when on_error jumps back. A missing info
    // struct and any later libpng error both end up in this cleanup.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        // on_error always writes a message, so an empty one means only the info struct was
        // missing.
        if (reader.message[0] == '\0') {
            std::strncpy(reader.message, "out of memory", sizeof(reader.message) - 1);
        }
        return false;
    }
    png_set_read_fn(png, &reader, read_bytes);
    png_read_info(png, info);
    header.width = png_get_image_width(png, info);
    header.height = png_get_image_height(png, info);
    header.bit_depth = png_get_bit_depth(png, info);
    header.color_type = png_get_color_type(png, info);
    bool wanted = (header.color_type == PNG_COLOR_TYPE_RGBA || header.color_type == PNG_COLOR_TYPE_RGB) &&
                  header.bit_depth == 8;
    if (wanted) {
        // Interlaced files are only reassembled here; the pixel values stay as stored.
        png_set_interlace_handling(png);
        // The interlace setting is applied before the row size is read, so row_bytes matches what
        // png_read_image writes. For example, an RGB image 10 pixels wide gives 30 bytes per row.
        png_read_update_info(png, info);
        header.row_bytes = png_get_rowbytes(png, info);
        pixels.resize(header.row_bytes * header.height);
        rows.resize(header.height);
        for (png_uint_32 y = 0; y < header.height; ++y) {
            // Every row pointer points into one contiguous buffer, so `pixels` holds the rows back
            // to back.
            rows[y] = pixels.data() + std::size_t(y) * header.row_bytes;
        }
        png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

Result<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> bytes) {
    Reader reader{bytes};
    Header header;
    std::vector<std::uint8_t> pixels;
    std::vector<png_bytep> rows;
    if (!read_png(reader, header, pixels, rows)) {
        return make_error(std::string("Failed to decode PNG: ") + reader.message);
    }
    // read_png succeeds for any colour type and depth, so these checks supply the specific reason.
    if (header.color_type != PNG_COLOR_TYPE_RGBA && header.color_type != PNG_COLOR_TYPE_RGB) {
        return make_error("Unsupported PNG color type");
    }
    if (header.bit_depth != 8) {
        return make_error("Unsupported PNG bit depth: " + std::to_string(header.bit_depth));
    }

    RgbaImage image;
    image.width = header.width;
    image.height = header.height;
    if (header.color_type == PNG_COLOR_TYPE_RGBA) {
        // RGBA rows already have the wanted layout, so the buffer is moved out unchanged.
        image.rgba = std::move(pixels);
        return image;
    }
    image.rgba.reserve(pixels.size() / 3 * 4);
    // Each 3-byte RGB pixel gets an opaque alpha of 0xFF. For example, a 2x1 RGB image of 6 bytes
    // becomes 8 bytes.
    for (std::size_t i = 0; i + 2 < pixels.size(); i += 3) {
        image.rgba.insert(image.rgba.end(), {pixels[i], pixels[i + 1], pixels[i + 2], 0xFF});
    }
    return image;
}

} // namespace norv
