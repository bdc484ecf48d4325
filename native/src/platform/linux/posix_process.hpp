#pragma once

#include "platform/process.hpp"

#include <sys/types.h>

namespace norv {

// A child started with posix_spawn. Not thread-safe: its owner serialises the calls.
class PosixChildProcess : public ChildProcess {
public:
    explicit PosixChildProcess(pid_t pid) : m_pid(pid) {}
    // Releases the child without terminating it; one that has already ended is reaped.
    ~PosixChildProcess() override;
    PosixChildProcess(const PosixChildProcess&) = delete;
    PosixChildProcess& operator=(const PosixChildProcess&) = delete;

    int pid() const override { return static_cast<int>(m_pid); }
    // SIGKILL; refused once the child has been reaped.
    Result<void> kill() override;
    Result<ExitStatus> wait() override;
    std::optional<ExitStatus> try_wait() override;

private:
    pid_t m_pid;
    std::optional<ExitStatus> m_status;
};

// Starts programs with the environment given whole and both output streams appended to a
// file; standard input is inherited.
class PosixProcessSpawner : public ProcessSpawner {
public:
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) override;
};

} // namespace norv
