#pragma once

#include "core/result.hpp"
#include "platform/file_io.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

struct SpawnOptions {
    // The program's path; with `program_file`, only the name the child is given for itself.
    std::string program;
    // When set, this open file is what starts, never whatever is at `program` by then.
    std::shared_ptr<const ProgramFile> program_file;
    std::vector<std::string> args;
    // The child's whole environment.
    std::map<std::string, std::string> environment;
    // Both output streams go to this file, opened for appending; empty keeps them inherited.
    std::string output_path;
};

// How a child ended: an exit code, or on POSIX the signal that ended it.
struct ExitStatus {
    std::optional<int> code;
    std::optional<int> signal;
    std::string describe() const;
};

class ChildProcess {
public:
    virtual ~ChildProcess() = default;
    virtual int pid() const = 0;
    // Forceful termination.
    virtual Result<void> kill() = 0;
    // Blocks until the child has ended.
    virtual Result<ExitStatus> wait() = 0;
    // The exit status if the child has ended, without blocking.
    virtual std::optional<ExitStatus> try_wait() = 0;
};

class ProcessSpawner {
public:
    virtual ~ProcessSpawner() = default;
    virtual Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) = 0;
};

} // namespace norv
