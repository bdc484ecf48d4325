#pragma once

#include "core/result.hpp"
#include "platform/notifier.hpp"
#include "platform/system.hpp"

#include <filesystem>
#include <string>
#include <string_view>

namespace norv {

// The longest file name the download folder's file system takes, in bytes.
inline constexpr std::size_t MAX_FILE_NAME_BYTES = 255;
// Numbered names (" (1)" … " (9999)") go no further; past that the save fails.
inline constexpr int MAX_DOWNLOAD_NUMBER = 9999;
// The name a download gets when the page suggests nothing usable.
inline constexpr const char* FALLBACK_DOWNLOAD_NAME = "download";

// Turns the name a page suggests into one plain file name: valid UTF-8, no "/" or "\", no
// control or text-direction characters, no leading dots or blanks, and short enough that
// a number can still be added. An empty result becomes FALLBACK_DOWNLOAD_NAME.
std::string sanitize_download_name(std::string_view suggested);

// The n-th alternative of a name: " (n)" before the extension ("a.csv" gives "a (2).csv").
// A name that is only an extension, or whose extension is implausibly long, takes the
// number at its end.
std::string numbered_download_name(std::string_view name, int number);

// Creates the first free name of `name`, " (1)", " (2)" … in `dir` as an empty file, so no
// other download can take it meanwhile, and returns its path. The folder is created when
// missing. Never opens or replaces an existing file or link.
Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir, std::string_view name);

// What becomes of a file the application's own page saves: it goes into the user's download
// folder under a safe, free name, and the user hears where it went or why it failed.
class PageDownloads {
public:
    PageDownloads(const Paths* paths, Notifier* notifier, const Clock* clock)
        : m_paths(paths), m_notifier(notifier), m_clock(clock) {}

    // Reserves the destination for a suggested name.
    Result<std::filesystem::path> choose_destination(std::string_view suggested_name) const;
    // Tells the user the file and the folder it was saved to.
    void report_saved(const std::filesystem::path& path) const;
    // Tells the user the download failed and records it in the diagnostics log.
    void report_failed(std::string_view suggested_name, std::string_view error) const;

private:
    const Paths* m_paths;
    Notifier* m_notifier;
    const Clock* m_clock;
};

} // namespace norv
