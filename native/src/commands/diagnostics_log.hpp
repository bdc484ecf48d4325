#pragma once

#include "core/result.hpp"
#include "platform/system.hpp"

#include <filesystem>
#include <string>

namespace norv {

// <profile>/.corvane, with "." standing in for a profile folder that cannot be found.
std::filesystem::path corvane_dir(const Paths* paths);

// <profile>/.corvane/logs, beside the Bridge's folder.
std::filesystem::path corvane_logs_dir(const Paths* paths);

// Creates `dir` with its parents, then appends `text` and one line feed to `file_name`
// in it, never truncating. Errors carry the diagnostics log's texts.
Result<void> append_line(const std::filesystem::path& dir, const std::string& file_name, const std::string& text);

} // namespace norv
