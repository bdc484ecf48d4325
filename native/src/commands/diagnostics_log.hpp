#pragma once

#include "app/app.hpp"
#include "core/json.hpp"
#include "core/result.hpp"
#include "platform/system.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace norv {

// <profile>/.corvane, with "." standing in for a profile folder that cannot be found.
std::filesystem::path corvane_dir(const Paths* paths);

// <profile>/.corvane/logs, beside the Bridge's folder.
std::filesystem::path corvane_logs_dir(const Paths* paths);

// Creates `dir` with its parents, then appends `text` and one line feed to `file_name`
// in it, never truncating. Errors carry the diagnostics log's texts.
Result<void> append_line(const std::filesystem::path& dir, const std::string& file_name,
                         const std::string& text);

// One entry of the diagnostics log is cut to this size, so a single call cannot fill the disk.
inline constexpr std::size_t DIAGNOSTICS_ENTRY_CAP = std::size_t(64) << 10;
// Past this size the log is moved to "diagnostics.log.1" (replacing an older one) and
// started again, so the two files together stay near twice this size.
inline constexpr std::size_t DIAGNOSTICS_ROTATE_BYTES = std::size_t(10) << 20;

// The text as the log keeps it: unchanged, line breaks of its own included, unless it is
// longer than the entry cap; then it is cut at a character boundary and marked with how much
// was left out.
std::string diagnostics_entry(std::string_view text);

// Appends the entry for `text` to "diagnostics.log" in `dir`, first moving a file that
// would grow past `rotate_at` aside. The file is kept readable by its owner only, one left
// readable by others by an earlier version included.
Result<void> append_diagnostics_entry(const std::filesystem::path& dir, std::string_view text,
                                      std::size_t rotate_at = DIAGNOSTICS_ROTATE_BYTES);

// Writes a line of the program's own to the diagnostics log, off the calling thread and
// in call order with the page's entries; a failure to write it is dropped.
void log_diagnostics(App& app, std::string text);

// "append_diagnostics_log": the page's entry, written in call order on the ordered queue.
Result<OrderedJson> append_diagnostics_log(App& app, const std::string& text);

} // namespace norv
