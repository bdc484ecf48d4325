#include "health/health_monitor.hpp"

#include "bridge/bridge_child_watch.hpp"
#include "commands/diagnostics_log.hpp"
#include "core/barrier.hpp"
#include "core/json_shortener.hpp"
#include "health/bridge_body.hpp"
#include "health/norv_records.hpp"
#include "notifications/desktop_notifications.hpp"
#include "tray/tray.hpp"

#include <boost/asio/steady_timer.hpp>

#include <memory>

namespace norv {

namespace {

class RuntimeDelayedRunner : public DelayedRunner {
public:
    explicit RuntimeDelayedRunner(boost::asio::thread_pool& runtime) : m_runtime(runtime) {}

    void run_after(std::chrono::milliseconds delay, std::function<void()> task) override {
        auto timer = std::make_shared<boost::asio::steady_timer>(m_runtime, delay);
        timer->async_wait([timer, task = std::move(task)](const boost::system::error_code& error) {
            if (!error) {
                task();
            }
        });
    }

private:
    boost::asio::thread_pool& m_runtime;
};

HttpRequest get_request(const std::string& url, std::chrono::milliseconds timeout) {
    HttpRequest request;
    request.url = url;
    request.timeout = timeout;
    return request;
}

Result<HttpResponse> send(HttpClient* http, const HttpRequest& request) {
    if (!http) {
        return make_error("no HTTP client");
    }
    return http->send(request);
}

// The status, or none. The status code is not examined: only a body that reads as the
// record counts. A request that got no answer at all is also told to the Bridge's status.
std::optional<NorvStatus> read_status(App& app, HttpClient* http, const std::string& api_base,
                                      std::chrono::milliseconds timeout) {
    auto response = send(http, get_request(norv_status_url(api_base), timeout));
    if (!response) {
        note_bridge_unanswered(app, response.error());
        return std::nullopt;
    }
    note_bridge_answered(app);
    auto body = unwrap_bridge_body(response->body);
    if (!body) {
        return std::nullopt;
    }
    auto status = parse_norv_status(*body);
    if (!status) {
        return std::nullopt;
    }
    return std::move(status).value();
}

// The alerts, or none. Each text is kept only as far as ALERT_TEXT_KEPT_BYTES as the list
// arrives, so one alert's long text never pushes the alerts after it past the read limit. A
// list longer than the limit all the same is read as far as it goes, so a busy hour still
// notifies; the Bridge sends the newest first. The cut is logged once until a list fits again.
std::optional<std::vector<NorvAlert>> read_alerts(App& app, HttpClient* http, const std::string& api_base,
                                                  std::chrono::milliseconds timeout) {
    HttpRequest request = get_request(norv_alerts_url(api_base), timeout);
    request.keep_prefix_over_cap = true;
    request.body_filter = [shortener = std::make_shared<JsonStringShortener>(ALERT_TEXT_KEPT_BYTES)](
                              std::string_view piece, std::string& body) { shortener->feed(piece, body); };
    auto response = send(http, request);
    if (!response) {
        return std::nullopt;
    }
    auto alerts = read_norv_alerts(response->body, response->body_cut);
    auto& cut_logged = app.state<HealthMonitorState>().alerts_cut_logged;
    if (!response->body_cut) {
        cut_logged.store(false);
    } else if (!cut_logged.exchange(true)) {
        const std::string passed = "Norv: the Bridge's alerts of the last hour passed the " +
                                   std::to_string(DEFAULT_HTTP_BODY_CAP >> 20) + " MiB read limit";
        log_diagnostics(app, alerts ? passed + "; the first " + std::to_string(alerts->size()) +
                                          " were read and the rest left out"
                                    : passed + " and none could be read: " + alerts.error());
    }
    if (!alerts) {
        return std::nullopt;
    }
    return std::move(alerts).value();
}

void schedule_cycle(const AppHandle& app, std::shared_ptr<DelayedRunner> runner,
                    HealthMonitorTimings timings) {
    DelayedRunner& next = *runner;
    next.run_after(timings.interval, [app, runner = std::move(runner), timings]() mutable {
        // A cycle that throws is written down and the loop goes on.
        if (auto thrown = run_guarded([&] { run_health_cycle(*app, timings.request_timeout); })) {
            log_diagnostics(*app, "Norv: a health monitor cycle failed: " + *thrown);
        }
        // The next cycle is timed from the end of this one, not on a fixed beat.
        schedule_cycle(app, std::move(runner), timings);
    });
}

} // namespace

std::shared_ptr<DelayedRunner> runtime_delayed_runner(const AppHandle& app) {
    return std::make_shared<RuntimeDelayedRunner>(app->runtime());
}

// The monitor reads the Bridge itself although the supervisor already probes it: the Bridge
// status follows the process and its identity, the colour what the Bridge reports, on purpose.
void run_health_cycle(App& app, std::chrono::milliseconds request_timeout) {
    auto& health = app.state<HealthMonitorState>();
    // The sidecar is watched even while paused: the pause silences the monitor, not the
    // Bridge's status.
    check_bridge_child(app);
    if (health.paused.get()) {
        return;
    }
    std::string api_base = app.state<BridgeState>().connection.get().api_base;
    HttpClient* http = app.platform().http;

    HealthState colour = HealthState::Gray;
    if (auto status = read_status(app, http, api_base, request_timeout)) {
        colour = health_colour(*status);
        health.last_status.set(std::move(*status));
    }

    if (auto alerts = read_alerts(app, http, api_base, request_timeout)) {
        auto previous = health.recent_alerts.get();
        health.recent_alerts.set(*alerts);
        // Showing a notification waits on the desktop's notification service; the
        // poll goes on without waiting for it.
        auto notifications = plan_notifications(app, previous, *alerts);
        if (!notifications.empty()) {
            app.spawn_ordered(OrderedQueue::Notifications,
                              [handle = app.shared_from_this(), notifications = std::move(notifications)] {
                                  show_notifications(*handle, notifications);
                              });
        }
    }

    HealthState old_colour = health.health.get();
    health.health.set(colour);
    if (colour != old_colour) {
        update_tray(app, colour);
        // No page listens to this event yet; it is sent for pages that will follow the colour.
        app.emit("health-state-changed", Json(health_state_name(colour)));
    }
}

void start_health_monitor(const AppHandle& app, std::shared_ptr<DelayedRunner> runner,
                          HealthMonitorTimings timings) {
    schedule_cycle(app, std::move(runner), timings);
}

void health_monitor_loop(const AppHandle& app) {
    start_health_monitor(app, runtime_delayed_runner(app), HealthMonitorTimings{});
}

} // namespace norv
