#pragma once

#include "platform/process.hpp"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <sys/types.h>

namespace norv {

// A child started by PosixProcessSpawner. Not thread-safe: its owner serialises the calls.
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
// file; standard input is inherited. A child never outlives the spawner's process: it is
// killed when the process dies, however it dies (the parent-death signal). That signal
// follows the thread that forked, so every child is forked by one thread of the spawner's
// own, which lives as long as the spawner; callers may come and go on any thread.
class PosixProcessSpawner : public ProcessSpawner {
public:
    PosixProcessSpawner();
    // Ends the spawning thread; children still running are then killed.
    ~PosixProcessSpawner() override;
    PosixProcessSpawner(const PosixProcessSpawner&) = delete;
    PosixProcessSpawner& operator=(const PosixProcessSpawner&) = delete;

    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions& options) override;

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace norv
