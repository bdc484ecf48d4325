#include "shell/page_downloads.hpp"

#include "commands/diagnostics_log.hpp"
#include "core/json.hpp"
#include "core/url_encoding.hpp"
#include "platform/calendar.hpp"
#include "platform/file_io.hpp"

#include <chrono>
#include <ctime>

namespace norv {

namespace {

// Room kept free for the longest number suffix, " (9999)".
constexpr std::size_t NUMBER_ROOM = 7;
// An extension longer than this is taken for part of the name.
constexpr std::size_t MAX_EXTENSION_BYTES = 32;

// Reads one code point of valid UTF-8 at `at` and moves past it.
char32_t next_code_point(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
        cp = (cp << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    }
    at += length;
    return cp;
}

// Characters that must not reach a file name: path separators, C0 and C1 controls, and the
// invisible marks that reorder text, with which "exe.csv" can be made to look like "vsc.exe".
bool is_unsafe(char32_t cp) {
    return cp == U'/' || cp == U'\\' || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x200E ||
           cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// Cuts `text` to at most `bytes` bytes without splitting a character.
std::string_view cut_utf8(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = bytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// Where the extension starts, or npos: the last dot that is not the first character and
// leaves a short extension.
std::size_t extension_start(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot > MAX_EXTENSION_BYTES) {
        return std::string_view::npos;
    }
    return dot;
}

std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '.')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

std::string utc_timestamp(const Clock* clock) {
    const auto now = clock ? clock->system_now() : std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const std::tm parts = utc_calendar_time(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

} // namespace

std::string sanitize_download_name(std::string_view suggested) {
    const std::string valid = utf8_decode_lossy(suggested);
    std::string cleaned;
    for (std::size_t at = 0; at < valid.size();) {
        const std::size_t start = at;
        const char32_t cp = next_code_point(valid, at);
        if (is_unsafe(cp)) {
            cleaned += '_';
        } else {
            cleaned.append(valid, start, at - start);
        }
    }
    std::string_view name = trim_blanks(cleaned);
    if (name.empty()) {
        return FALLBACK_DOWNLOAD_NAME;
    }
    const std::size_t limit = MAX_FILE_NAME_BYTES - NUMBER_ROOM;
    if (name.size() <= limit) {
        return std::string(name);
    }
    // Too long: shorten the stem and keep the extension, which says what the file is.
    const auto dot = extension_start(name);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    std::string out(trim_blanks(cut_utf8(stem, limit - extension.size())));
    out += extension;
    return out;
}

std::string numbered_download_name(std::string_view name, int number) {
    const auto dot = extension_start(name);
    const std::string suffix = " (" + std::to_string(number) + ")";
    if (dot == std::string_view::npos) {
        return std::string(name) + suffix;
    }
    return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

Result<std::filesystem::path> reserve_download_path(const std::filesystem::path& dir, std::string_view name) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir)) {
        if (!ec) {
            ec = std::make_error_code(std::errc::not_a_directory);
        }
        return make_error("Cannot create the download folder " + dir.string() + ": " + ec.message());
    }
    for (int number = 0; number <= MAX_DOWNLOAD_NUMBER; ++number) {
        const auto path = dir / (number == 0 ? std::string(name) : numbered_download_name(name, number));
        // O_EXCL fails on any existing entry, a dangling link included, so nothing is replaced.
        auto created = create_new_file(path);
        if (created) {
            return path;
        }
        if (!created.error().exists) {
            return make_error("Cannot create " + path.string() + ": " + created.error().text);
        }
    }
    return make_error("Too many files named " + std::string(name) + " in " + dir.string());
}

Result<std::filesystem::path> PageDownloads::choose_destination(std::string_view suggested_name) const {
    std::filesystem::path dir = m_paths ? std::filesystem::path(m_paths->download_dir()) : "Downloads";
    return reserve_download_path(dir, sanitize_download_name(suggested_name));
}

void PageDownloads::report_saved(const std::filesystem::path& path) const {
    if (m_notifier) {
        (void)m_notifier->show("Download saved", path.filename().string() + " was saved to " +
                                                     path.parent_path().string() + ".");
    }
}

void PageDownloads::report_failed(std::string_view suggested_name, std::string_view error) const {
    const std::string name = sanitize_download_name(suggested_name);
    if (m_notifier) {
        (void)m_notifier->show("Download failed", name + " could not be saved: " + std::string(error));
    }
    OrderedJson entry = OrderedJson::object();
    entry["timestamp"] = utc_timestamp(m_clock);
    entry["event"] = "download-failed";
    entry["fileName"] = name;
    entry["error"] = std::string(error);
    (void)append_line(corvane_logs_dir(m_paths), "diagnostics.log", to_json_text(entry));
}

} // namespace norv
