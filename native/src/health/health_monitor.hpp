#pragma once

#include "app/app.hpp"

#include <chrono>
#include <functional>
#include <memory>

namespace norv {

struct HealthMonitorTimings {
    // The wait before the first cycle and after the end of each cycle.
    std::chrono::milliseconds interval{std::chrono::seconds(10)};
    // The limit of each request, covering connect, response head and body.
    std::chrono::milliseconds request_timeout{std::chrono::seconds(5)};
};

// Runs a task once after a delay. The monitor's loop is a chain of these, so no thread
// sits parked between cycles.
class DelayedRunner {
public:
    virtual ~DelayedRunner() = default;
    virtual void run_after(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

// A delayed runner on the async runtime's timers.
std::shared_ptr<DelayedRunner> runtime_delayed_runner(const AppHandle& app);

// One cycle: the pause check, the status and alerts reads, the notification pass, and
// the colour with its tray redraw and event.
void run_health_cycle(App& app, std::chrono::milliseconds request_timeout);

// Starts the endless chain of cycles, the first after one interval.
void start_health_monitor(const AppHandle& app, std::shared_ptr<DelayedRunner> runner,
                          HealthMonitorTimings timings);

// The start-up task: the monitor on the runtime's timers with the default timings.
void health_monitor_loop(const AppHandle& app);

} // namespace norv
