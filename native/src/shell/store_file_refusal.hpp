#pragma once

#include "core/result.hpp"

#include <filesystem>

namespace norv {

// Moves a file the program refused to read out of the way under a free name beside it
// ("<name>.refused", then "<name>.refused-2", ...), so nothing of it is lost. Answers
// the new path.
Result<std::filesystem::path> set_aside(const std::filesystem::path& path);

} // namespace norv
