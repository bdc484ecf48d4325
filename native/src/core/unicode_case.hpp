#pragma once

#include <string>
#include <string_view>

namespace norv {

// Lower-cases UTF-8 text by the Unicode Character Database's case mappings, without
// depending on the process locale. Bytes that are not valid UTF-8 pass through as they are.
std::string unicode_lower(std::string_view text);

} // namespace norv
