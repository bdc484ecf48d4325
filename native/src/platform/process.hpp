#pragma once

#include "core/result.hpp"
#include "platform/file_io.hpp"
#include "platform/program_file.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace norv {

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
