#pragma once

#include "core/result.hpp"
#include "platform/file_io.hpp"

#include <filesystem>
#include <memory>

namespace norv {

// A program file held open from its check to its start, so that the file that runs is the
// one whose owner and mode were read, whatever is put at its path in between.
class ProgramFile {
public:
    // Opens the file at `path` to run it later; a symbolic link at the path itself is refused.
    static Result<std::shared_ptr<const ProgramFile>> open(const std::filesystem::path& path);
    ~ProgramFile();
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    // The owner and mode of the open file itself.
    const FileStatus& status() const { return m_status; }
    // Whether it begins with "#!": then the interpreter it names reads it through its handle.
    bool is_script() const { return m_script; }
    // The system's handle for it: the file descriptor on POSIX.
    int native_handle() const { return m_handle; }

private:
    ProgramFile(int handle, FileStatus status, bool script);

    int m_handle;
    FileStatus m_status;
    bool m_script;
};

} // namespace norv
