#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace norv {

// The largest files the program reads. Each is far above what it writes itself, and low
// enough that a file pointing at a device or grown by another program cannot exhaust memory.
inline constexpr std::size_t DISCOVERY_RECORD_CAP = std::size_t(1) << 20;
inline constexpr std::size_t WINDOW_STATE_FILE_CAP = std::size_t(1) << 20;
inline constexpr std::size_t STORE_FILE_CAP = std::size_t(32) << 20;
inline constexpr std::size_t TRAY_ICON_FILE_CAP = std::size_t(4) << 20;
inline constexpr std::size_t DESKTOP_ENTRY_FILE_CAP = std::size_t(1) << 20;

enum class FileReadStatus {
    Read,
    // Nothing is at the path.
    Missing,
    // Something is there, but it is not a regular file, or it is larger than the cap.
    Refused,
    // The file could not be opened or read.
    Failed,
};

struct FileRead {
    FileReadStatus status = FileReadStatus::Missing;
    // The whole contents after a read; otherwise what went wrong, naming the path.
    std::string text;

    bool read() const { return status == FileReadStatus::Read; }
};

// Reads a whole file of at most `cap` bytes. It opens without blocking, so a FIFO or a
// device at the path never holds up the caller, takes only regular files, and never hands
// back half of a file that is over the cap.
FileRead read_bounded_file(const std::filesystem::path& path, std::size_t cap);

} // namespace norv
