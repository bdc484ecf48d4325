#pragma once

#include "core/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace norv {

// Standard base64 with padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);

// The SHA-256 digest of the bytes.
std::vector<std::uint8_t> sha256(std::string_view bytes);

// Brotli, for the packed page assets.
Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed, std::size_t expected_size);
std::vector<std::uint8_t> brotli_compress(std::string_view bytes, int quality);

// Random bytes from the operating system's generator, as lower-case hex.
std::string random_hex(std::size_t byte_count);

} // namespace norv
