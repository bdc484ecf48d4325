/*
 * Writes the diagnostics log under the profile's .corvane/logs folder. Each entry is cut to the
 * entry cap, and the file is rotated to a ".1" copy before it would grow past the rotation size.
 * The program's own lines and the page's entries share the DiagnosticsLog ordered queue, so both
 * are written in call order.
 */
#include "commands/diagnostics_log.hpp"

#include "core/text.hpp"
#include "platform/file_io.hpp"

#include <filesystem>

namespace norv {

namespace {

// Appends to a log file, with the log's own texts for a failure.
Result<void> append_log_text(const std::filesystem::path& path, std::string_view text,
                             const AppendOptions& options) {
    auto appended = append_to_file(path, text, options);
    if (!appended) {
        const FileError& error = appended.error();
        // Open failures and write failures get different prefixes, so the text shows which step
        // failed.
        return make_error(std::string(error.stage == FileStage::Open ? "Cannot open diagnostics log: "
                                                                     : "Cannot write diagnostics log: ") +
                          error.text);
    }
    return ok();
}

} // namespace

std::filesystem::path corvane_dir(const Paths* paths) {
    // "." makes the log folder relative to the working directory when no profile is known.
    std::filesystem::path profile = ".";
    if (paths) {
        if (auto dir = paths->profile_dir()) {
            profile = *dir;
        }
    }
    return profile / ".corvane";
}

std::filesystem::path corvane_logs_dir(const Paths* paths) { return corvane_dir(paths) / "logs"; }

Result<void> append_line(const std::filesystem::path& dir, const std::string& file_name,
                         const std::string& text) {
    if (const auto ec = create_private_dir(dir)) {
        return make_error("Cannot create log dir: " + ec.message());
    }
    return append_log_text(dir / file_name, text + "\n", {});
}

namespace {

constexpr const char* DIAGNOSTICS_FILE = "diagnostics.log";

} // namespace

std::string diagnostics_entry(std::string_view text) {
    if (text.size() <= DIAGNOSTICS_ENTRY_CAP) {
        return std::string(text);
    }
    // For a text of 70000 bytes, the marker is " [cut: 70000 bytes in all]", which is 26 bytes.
    // The prefix then gets at most 65510 bytes, so the entry stays within 65536.
    const std::string marker = " [cut: " + std::to_string(text.size()) + " bytes in all]";
    // utf8_prefix may stop short of the limit to keep a character whole, so the entry can be a few
    // bytes under the cap.
    std::string entry(utf8_prefix(text, DIAGNOSTICS_ENTRY_CAP - marker.size()));
    return entry + marker;
}

Result<void> append_diagnostics_entry(const std::filesystem::path& dir, std::string_view text,
                                      std::size_t rotate_at) {
    if (const auto ec = create_private_dir(dir)) {
        return make_error("Cannot create log dir: " + ec.message());
    }
    const auto path = dir / DIAGNOSTICS_FILE;
    const std::string line = diagnostics_entry(text) + "\n";
    // An empty or missing file is never rotated, even when one line alone exceeds rotate_at.
    // Otherwise a file is moved aside when, for example, it holds 10 MiB minus 10 bytes and the
    // next line is 20 bytes.
    if (auto size = regular_file_size(path); size && *size > 0 && *size + line.size() > rotate_at) {
        auto previous = path;
        previous += ".1";
        std::error_code ec;
        // A failed rename is ignored, and the line is then appended to the unrotated file.
        std::filesystem::rename(path, previous, ec);
    }
    // 0600 gives the owner read and write access only.
    return append_log_text(path, line, AppendOptions{0600, true, true, true});
}

void log_diagnostics(App& app, std::string text) {
    Paths* paths = app.platform().paths;
    // Captures the Paths pointer rather than the App, and moves the text into the task, so the
    // caller's copy is not needed after the call.
    app.spawn_ordered(OrderedQueue::DiagnosticsLog, [paths, text = std::move(text)] {
        (void)append_diagnostics_entry(corvane_logs_dir(paths), text);
    });
}

Result<OrderedJson> append_diagnostics_log(App& app, const std::string& text) {
    // Writes on the calling thread. dispatch_command is what places this call on the ordered
    // queue.
    auto result = append_diagnostics_entry(corvane_logs_dir(app.platform().paths), text);
    if (!result) {
        return make_error(result.error());
    }
    return OrderedJson(nullptr);
}

} // namespace norv
