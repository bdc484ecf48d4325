/*
 * Starts and stops the Bridge that the page talks to. A start first tries to adopt a published
 * service Bridge. Failing that, it reserves a loopback port, finds the executable, spawns it as a
 * sidecar and polls its health endpoint until the child answers with its own identity. Every step
 * checks the start run in the shared BridgeState, so a newer start or a stop makes an older run
 * end with the superseded text without writing status. Child handling goes through child_mutex,
 * and status goes through set_status_if_current.
 */
#include "bridge/bridge_supervisor.hpp"
#include "app/app.hpp"
#include "bridge/bridge_discovery.hpp"
#include "bridge/bridge_executable.hpp"
#include "bridge/bridge_state.hpp"
#include "build_settings.hpp"
#include "commands/diagnostics_log.hpp"
#include "platform/file_io.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace norv {

namespace {

// Returned by every run that finds itself no longer current. Such a run records no status and
// emits no event.
const char* const SUPERSEDED_TEXT = "Bridge start was superseded by a newer start or a stop";

std::chrono::steady_clock::time_point monotonic_now(App& app) {
    Clock* clock = app.platform().clock;
    // Uses the platform clock when one is set, so the limits can be measured against it, and the
    // steady clock otherwise.
    return clock ? clock->monotonic_now() : std::chrono::steady_clock::now();
}

BridgeSearch bridge_search(App& app) {
    BridgeSearch search;
    if (Environment* env = app.platform().env) {
        search.override_path = env->get("CORVANE_BRIDGE_BIN");
    }
    if (Paths* paths = app.platform().paths) {
        search.resource_dir = std::filesystem::path(paths->resource_dir());
    }
    search.source_dir = build::SOURCE_DIR;
    search.on_skipped = [&app](const std::string& text) { log_diagnostics(app, text); };
    return search;
}

// The child writes its output to this file itself; opening it here first reports a log
// that cannot be written before anything is spawned.
Result<void> check_log_file(const std::filesystem::path& path) {
    // Mode "a" creates a missing file but never truncates an existing log.
    std::FILE* file = std::fopen(path.c_str(), "a");
    if (!file) {
        return make_error("Cannot open log file: " + std::string(std::strerror(errno)));
    }
    std::fclose(file);
    return ok();
}

// Records the failure of the run's poll, unless a newer run or a stop took over.
Result<void> fail_start(App& app, std::uint64_t run, const std::string& message) {
    // A superseded run gets the superseded text back, and its message is neither recorded nor
    // emitted.
    if (!set_status_if_current(app.state<BridgeState>(), run, BridgeFailed{message})) {
        return make_error(SUPERSEDED_TEXT);
    }
    emit_bridge_error(app, message);
    return make_error(message);
}

// Holds the new child, unless the run was superseded meanwhile: then nothing would ever
// stop it, so it is ended here.
bool hold_child(BridgeState& state, std::uint64_t run, std::unique_ptr<ChildProcess> child) {
    // Declared before the lock, so the replaced child is destroyed only after child_mutex is
    // released.
    std::unique_ptr<ChildProcess> released;
    {
        std::lock_guard lock(state.child_mutex);
        // stop_bridge supersedes the run before it takes this lock, so a child spawned just before
        // a stop is either seen and ended by that stop or ended here.
        if (state.runs.is_current(run)) {
            released = std::move(state.child);
            state.child = std::move(child);
            return true;
        }
        (void)child->kill();
        (void)child->wait();
    }
    return false;
}

Result<void> poll_until_ready(App& app, std::uint64_t run, std::uint16_t port, std::uint32_t pid,
                              const BridgeStartTimings& timings) {
    auto& state = app.state<BridgeState>();
    HttpRequest request;
    // The port goes in the URL because the sidecar listens on the port chosen by
    // reserve_bridge_port.
    request.url = "http://localhost:" + std::to_string(port) + "/api/health";
    request.timeout = timings.request_timeout;
    const auto started = monotonic_now(app);
    while (true) {
        if (!state.runs.is_current(run)) {
            return make_error(SUPERSEDED_TEXT);
        }
        // The limit is counted from the first poll, not from the spawn.
        if (monotonic_now(app) - started > timings.ready_limit) {
            // duration_cast truncates, so a 1500 ms limit reads "1 seconds" and the default 30000
            // ms reads "30 seconds".
            const auto seconds =
                std::chrono::duration_cast<std::chrono::seconds>(timings.ready_limit).count();
            return fail_start(app, run,
                              "Health check timed out after " + std::to_string(seconds) + " seconds");
        }
        if (HttpClient* http = app.platform().http) {
            auto response = http->send(request);
            // A bare answer is not enough. The response must also pass verify_bridge_identity
            // against the spawned pid, so another process answering on the same port does not
            // count as ready.
            if (response && verify_bridge_identity(*response, pid)) {
                if (!set_status_if_current(state, run, BridgeHealthy{})) {
                    return make_error(SUPERSEDED_TEXT);
                }
                // No page listens to this event yet; the page asks for the connection instead.
                app.emit("bridge-ready", nullptr);
                return ok();
            }
        }
        // The exit is tested only after a failed probe, so a child that answered in time is never
        // reported as exited.
        std::optional<ExitStatus> exited;
        {
            std::lock_guard lock(state.child_mutex);
            if (state.child) {
                exited = state.child->try_wait();
            }
        }
        if (exited) {
            return fail_start(app, run, "Bridge exited with status: " + describe_exit_status(*exited));
        }
        // Sleeps one poll interval through the run tracker, which returns false when the run is
        // superseded. With the defaults (30000 ms limit, 2000 ms interval), that gives about
        // fifteen probes.
        if (!state.runs.wait(run, timings.poll_interval)) {
            return make_error(SUPERSEDED_TEXT);
        }
    }
}

// Everything after discovery, within one run.
Result<void> start_sidecar(App& app, std::uint64_t run, const BridgeStartTimings& timings) {
    auto& state = app.state<BridgeState>();
    // Falls back to a port chosen by the system when 5100 cannot be bound.
    auto port = reserve_bridge_port(DEFAULT_BRIDGE_PORT);
    if (!port) {
        return make_error(port.error());
    }
    // Set before the executable is searched, so the page sees the address at once.
    state.connection.set(BridgeConnection{BridgeMode::Sidecar, "http://localhost:" + std::to_string(*port)});

    auto executable = find_bridge_executable(bridge_search(app));
    if (!executable) {
        return make_error(executable.error());
    }
    const auto log_path = bridge_log_path(app.platform().paths);
    if (auto log = check_log_file(log_path); !log) {
        return log;
    }

    SpawnOptions options;
    options.program = executable->path.string();
    options.program_file = executable->file;
    if (Environment* env = app.platform().env) {
        options.environment =
            bridge_child_environment(env->snapshot(), *port, env->get("CORVANE_BRIDGE_ENVIRONMENT"));
    } else {
        options.environment = bridge_child_environment({}, *port, std::nullopt);
    }
    options.output_path = log_path.string();
    ProcessSpawner* processes = app.platform().processes;
    if (!processes) {
        return make_error("Failed to spawn Bridge: no process spawner");
    }
    // The last check before a process exists. After the spawn, hold_child takes over the task of
    // ending a superseded child.
    if (!state.runs.is_current(run)) {
        return make_error(SUPERSEDED_TEXT);
    }
    auto child = processes->spawn(options);
    if (!child) {
        return make_error("Failed to spawn Bridge: " + child.error());
    }
    // The pid is read before the child is moved into the state, because poll_until_ready needs it
    // to verify the Bridge's identity.
    const auto pid = static_cast<std::uint32_t>((*child)->pid());
    if (!hold_child(state, run, std::move(*child))) {
        return make_error(SUPERSEDED_TEXT);
    }
    // Starting is written only after the child is held, so the status never says Starting for a
    // child that was already ended.
    if (!set_status_if_current(state, run, BridgeStarting{})) {
        return make_error(SUPERSEDED_TEXT);
    }
    return poll_until_ready(app, run, *port, pid, timings);
}

} // namespace

Result<void> start_bridge(App& app, const BridgeStartTimings& timings) {
    auto& state = app.state<BridgeState>();
    // An empty run means no start run could be begun, and it is reported as superseded.
    auto run = state.runs.begin();
    if (!run) {
        return make_error(SUPERSEDED_TEXT);
    }
    BridgeRunScope scope(state.runs, *run);
    // An adopted service Bridge ends the start without spawning anything or touching child.
    if (find_service_bridge(app, *run, timings.probe_timeout)) {
        return ok();
    }
    return start_sidecar(app, *run, timings);
}

void stop_bridge(App& app) {
    auto& state = app.state<BridgeState>();
    // Superseding comes before the lock, so a poll in progress and hold_child both see the run as
    // stale and write nothing more.
    state.runs.supersede();
    {
        std::lock_guard lock(state.child_mutex);
        if (state.child) {
            // A child that has already ended refuses the kill; it is waited for all the same.
            (void)state.child->kill();
            (void)state.child->wait();
            state.child.reset();
        }
    }
    // Set directly rather than through set_status_if_current, so Stopped replaces whatever a run
    // wrote before the supersede.
    state.status.set(BridgeStopped{});
}

std::filesystem::path bridge_log_path(const Paths* paths) {
    const auto dir = corvane_logs_dir(paths);
    (void)create_private_dir(dir);
    return dir / "bridge.log";
}

void emit_bridge_error(App& app, const std::string& message) {
    // No page listens to this event yet: the page reads the Bridge status when it needs it.
    app.emit("bridge-error", Json(message));
}

Result<std::uint16_t> reserve_bridge_port(std::uint16_t preferred) {
    namespace ip = boost::asio::ip;
    try {
        boost::asio::io_context io;
        const auto loopback = ip::make_address_v4("127.0.0.1");
        // Each failing step is reported through ec instead of throwing. The chain stops at the
        // first error, and the lambda returns that error.
        auto bind = [&](ip::tcp::acceptor& acceptor, std::uint16_t port) {
            boost::system::error_code ec;
            acceptor.open(ip::tcp::v4(), ec);
            if (!ec) {
                // reuse_address lets the port be bound again right after this test, even while the
                // closed socket lingers.
                acceptor.set_option(ip::tcp::acceptor::reuse_address(true), ec);
            }
            if (!ec) {
                acceptor.bind(ip::tcp::endpoint(loopback, port), ec);
            }
            if (!ec) {
                acceptor.listen(boost::asio::socket_base::max_listen_connections, ec);
            }
            return ec;
        };
        // The acceptor lives only for this if statement and closes when it ends. That is why the
        // port is only tested, not held, and another process can take it before the sidecar binds.
        if (ip::tcp::acceptor preferred_acceptor(io); !bind(preferred_acceptor, preferred)) {
            return preferred;
        }
        ip::tcp::acceptor any(io);
        // Port 0 asks the system for any free port, which local_endpoint then reports.
        if (auto ec = bind(any, 0)) {
            return make_error("Could not reserve a loopback Bridge port: " + ec.message());
        }
        boost::system::error_code ec;
        const auto local = any.local_endpoint(ec);
        if (ec) {
            return make_error("Could not inspect the Bridge port: " + ec.message());
        }
        return local.port();
    } catch (const std::exception& error) {
        return make_error("Could not reserve a loopback Bridge port: " + std::string(error.what()));
    }
}

// base is taken by value, so the caller's snapshot is unchanged. Existing keys are overwritten,
// and the two demo variables are removed even when they are absent.
std::map<std::string, std::string>
bridge_child_environment(std::map<std::string, std::string> base, std::uint16_t port,
                         const std::optional<std::string>& bridge_environment) {
    base["CORVANE_BRIDGE_PORT"] = std::to_string(port);
    base["CORVANE_BRIDGE_REGISTRY_MODE"] = "sidecar";
    base.erase("CORVANE_DEMO_MODE");
    base.erase("CORVANE_DEMO_ALLOW_BYOK_AI");
    // With no CORVANE_BRIDGE_ENVIRONMENT set, the child runs as "Production".
    base["ASPNETCORE_ENVIRONMENT"] = bridge_environment.value_or("Production");
    return base;
}

std::string describe_exit_status(const ExitStatus& status) {
    // A negative code is shown as its unsigned bit pattern in hexadecimal, so -1 appears as
    // 0xffffffff when unsigned is 32 bits. Other codes and signals use the status's own
    // description.
    if (status.code && *status.code < 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%x", static_cast<unsigned>(*status.code));
        return std::string("exit code: ") + hex;
    }
    return status.describe();
}

// The start records its own outcome in the Bridge state and its events; the result is not
// reported anywhere else at start-up.
void start_bridge_task(const AppHandle& app) { (void)start_bridge(*app); }

} // namespace norv
