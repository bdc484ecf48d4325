/*
 * Keeps Bridge start runs one at a time with a counter and a condition variable. A run number
 * stays current until begin or supersede increments the counter, and each change wakes every
 * waiter.
 */
#include "bridge/bridge_runs.hpp"

namespace norv {

std::optional<std::uint64_t> BridgeRuns::begin() {
    std::unique_lock lock(m_mutex);
    const std::uint64_t run = m_current.load() + 1;
    m_current.store(run);
    m_changed.notify_all();
    // Wakes when the previous run ends or a newer begin raises the counter: with run 3 waiting,
    // the arrival of run 4 makes run 3 return nullopt.
    m_changed.wait(lock, [&] { return !m_running || m_current.load() != run; });
    if (m_current.load() != run) {
        return std::nullopt;
    }
    m_running = true;
    return run;
}

void BridgeRuns::end(std::uint64_t /*run*/) {
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_changed.notify_all();
}

void BridgeRuns::supersede() {
    {
        std::lock_guard lock(m_mutex);
        m_current.store(m_current.load() + 1);
    }
    m_changed.notify_all();
}

bool BridgeRuns::wait(std::uint64_t run, std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    // wait_for returns early on a change, so true means the run stayed current for the whole wait.
    m_changed.wait_for(lock, duration, [&] { return m_current.load() != run; });
    return m_current.load() == run;
}

} // namespace norv
