#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace norv {

// Keeps runs of the Bridge start one at a time. A newer run, or a stop, supersedes the run
// in progress: its poll ends at its next step and it records nothing more, so an older
// poll can never overwrite what a newer run found. No lock is held while a run works.
class BridgeRuns {
public:
    // Supersedes the run in progress, waits until it has ended and returns the new run's
    // number. Nullopt when an even newer run superseded this one while it waited.
    std::optional<std::uint64_t> begin();
    void end(std::uint64_t run);

    // Ends the poll of the run in progress without starting another.
    void supersede();

    bool is_current(std::uint64_t run) const { return m_current.load() == run; }
    std::uint64_t current() const { return m_current.load(); }

    // Waits up to `duration`; false as soon as `run` is superseded.
    bool wait(std::uint64_t run, std::chrono::milliseconds duration);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::atomic<std::uint64_t> m_current{0};
    bool m_running = false;
};

// Ends the run when the start returns, whichever way it returns.
class BridgeRunScope {
public:
    BridgeRunScope(BridgeRuns& runs, std::uint64_t run) : m_runs(runs), m_run(run) {}
    ~BridgeRunScope() { m_runs.end(m_run); }
    BridgeRunScope(const BridgeRunScope&) = delete;
    BridgeRunScope& operator=(const BridgeRunScope&) = delete;

private:
    BridgeRuns& m_runs;
    std::uint64_t m_run;
};

} // namespace norv
