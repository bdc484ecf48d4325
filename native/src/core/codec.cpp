/*
 * Byte-level helpers: base64, SHA-256 and random hex through OpenSSL, and Brotli through the
 * Brotli library. Each function stands alone. Decompression reports failure as a Result, while
 * failures in compression and in the random generator throw.
 */
#include "core/codec.hpp"

#include <brotli/decode.h>
#include <brotli/encode.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace norv {

namespace {
constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    // The `i + 2 < size` test keeps every read in range. For example, 5 bytes run one group at i =
    // 0 and leave i = 3 for the tail.
    for (; i + 2 < bytes.size(); i += 3) {
        std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        out += BASE64_ALPHABET[(n >> 18) & 63];
        out += BASE64_ALPHABET[(n >> 12) & 63];
        out += BASE64_ALPHABET[(n >> 6) & 63];
        out += BASE64_ALPHABET[n & 63];
    }
    // A tail of one or two bytes. One byte gives two characters and "==", two bytes give three
    // characters and "=". For example, "M" (0x4D) gives n = 0x4D0000 and indices 19 and 16, which
    // is "TQ==".
    if (i < bytes.size()) {
        std::uint32_t n = bytes[i] << 16;
        if (i + 1 < bytes.size()) {
            n |= bytes[i + 1] << 8;
        }
        out += BASE64_ALPHABET[(n >> 18) & 63];
        out += BASE64_ALPHABET[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? BASE64_ALPHABET[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string base64_encode(std::string_view bytes) {
    return base64_encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::vector<std::uint8_t> sha256(std::string_view bytes) {
    std::vector<std::uint8_t> digest(SHA256_DIGEST_LENGTH);
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
    return digest;
}

Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t expected_size) {
    // The buffer is sized to exactly the expected length. A stream that would write more does not
    // end in success, and one that writes less is caught by the size comparison.
    std::string out(expected_size, '\0');
    std::size_t out_size = expected_size;
    auto status = BrotliDecoderDecompress(compressed.size(), compressed.data(), &out_size,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (status != BROTLI_DECODER_RESULT_SUCCESS || out_size != expected_size) {
        return make_error("corrupt compressed asset");
    }
    return out;
}

std::vector<std::uint8_t> brotli_compress(std::string_view bytes, int quality) {
    std::size_t size = BrotliEncoderMaxCompressedSize(bytes.size());
    // The library returns 0 when it has no bound for this input size. The buffer then falls back
    // to the input size plus 1024; if that is too small, the encoder reports failure and this
    // function throws.
    if (size == 0) {
        size = bytes.size() + 1024;
    }
    std::vector<std::uint8_t> out(size);
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const std::uint8_t*>(bytes.data()), &size, out.data())) {
        throw std::runtime_error("brotli compression failed");
    }
    // On success `size` holds the number of bytes written, so the vector is trimmed to that
    // length.
    out.resize(size);
    return out;
}

std::string random_hex(std::size_t byte_count) {
    std::vector<unsigned char> bytes(byte_count);
    // RAND_bytes returns 1 only on success; any other value throws instead of returning bytes that
    // were not filled.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("the system random generator failed");
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    // Each byte becomes two characters, high nibble first, so the result is 2 * byte_count long.
    // For example, 0xA5 gives "a5".
    for (unsigned char b : bytes) {
        out += HEX[b >> 4];
        out += HEX[b & 15];
    }
    return out;
}

} // namespace norv
