#pragma once

#include <string>
#include <string_view>

namespace norv {

bool iequals(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
bool starts_with(std::string_view text, std::string_view prefix);

} // namespace norv
