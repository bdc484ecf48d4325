/*
 * Implements in memory every platform service a test drives by hand: a task queue in place of the
 * event loop, windows that log each call, event and environment stores, a temporary folder tree, a
 * settable clock, a URL opener and a deep-link source. Fixture::platform gathers them into one
 * Platform and sends every service the test left unset to one Unavailable object whose methods
 * fail or answer no. The loop, events, environment and clock lock a mutex on each call, while the
 * windows, opener and deep-link source are plain fields. A test usually posts work, drains it with
 * run_pending, then reads the logged calls, events and exit code.
 */
#include "platform/headless/headless_platform.hpp"

#include "core/codec.hpp"

namespace norv::headless {

void Loop::post(std::function<void()> task) {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
}

// Only records the code: queued tasks still run under run_pending, and a later exit replaces an
// earlier code.
void Loop::exit(int code) {
    std::lock_guard lock(m_mutex);
    m_exit_code = code;
}

// The lock is released before each task runs, so a task may post more work or call exit without
// deadlock; work it posts runs in the same call. The count covers every task run, so one task that
// posts two gives 3.
std::size_t Loop::run_pending() {
    std::size_t ran = 0;
    while (true) {
        std::function<void()> task;
        {
            std::lock_guard lock(m_mutex);
            if (m_tasks.empty()) {
                return ran;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        task();
        ++ran;
    }
}

std::optional<int> Loop::exit_code() const {
    std::lock_guard lock(m_mutex);
    return m_exit_code;
}

// Each call is logged before the failure check, so a failing show still appears in calls; a
// successful show also clears minimized, which hide leaves as it is.
Result<void> FakeWindow::show() {
    calls.push_back("show");
    if (fail_show) {
        return make_error("show failed");
    }
    visible = true;
    minimized = false;
    return ok();
}

Result<void> FakeWindow::hide() {
    calls.push_back("hide");
    if (fail_hide) {
        return make_error("hide failed");
    }
    visible = false;
    return ok();
}

Result<void> FakeWindow::set_focus() {
    calls.push_back("set_focus");
    if (fail_focus) {
        return make_error("focus failed");
    }
    focused = true;
    return ok();
}

Result<void> FakeWindow::minimize() {
    calls.push_back("minimize");
    minimized = true;
    return ok();
}

Result<void> FakeWindow::toggle_maximize() {
    calls.push_back("toggle_maximize");
    maximized = !maximized;
    return ok();
}

Result<void> FakeWindow::start_dragging() {
    calls.push_back("start_dragging");
    return ok();
}

// Only runs the test's hook when one is set; the window stays visible unless the hook changes it.
Result<void> FakeWindow::request_close() {
    calls.push_back("request_close");
    if (on_close_request) {
        on_close_request(*this);
    }
    return ok();
}

// Linear search by label; the first match wins and no match gives nullptr.
Window* Windows::find_window(const std::string& label) {
    for (auto& window : windows) {
        if (window->label() == label) {
            return window.get();
        }
    }
    return nullptr;
}

void Events::emit(const std::string& event, const OrderedJson& payload) {
    std::lock_guard lock(m_mutex);
    m_emitted.push_back({event, payload});
}

std::vector<EmittedEvent> Events::emitted() const {
    std::lock_guard lock(m_mutex);
    return m_emitted;
}

std::optional<std::string> Environment::get(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    auto found = m_values.find(name);
    return found == m_values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

std::map<std::string, std::string> Environment::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_values;
}

void Environment::set(const std::string& name, const std::string& value) {
    std::lock_guard lock(m_mutex);
    m_values[name] = value;
}

void Environment::unset(const std::string& name) {
    std::lock_guard lock(m_mutex);
    m_values.erase(name);
}

// The random hex suffix keeps roots of separate fixtures apart. Only home and resources are
// created here; the config, data and downloads folders are just named by the accessors.
TempPaths::TempPaths() {
    root = std::filesystem::temp_directory_path() / ("norv-test-" + random_hex(8));
    std::filesystem::create_directories(root / "home");
    std::filesystem::create_directories(root / "resources");
    profile = (root / "home").string();
    resources = (root / "resources").string();
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
TempPaths::~TempPaths() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

std::chrono::steady_clock::time_point ManualClock::monotonic_now() const {
    std::lock_guard lock(m_mutex);
    return m_monotonic;
}

std::chrono::system_clock::time_point ManualClock::system_now() const {
    std::lock_guard lock(m_mutex);
    return m_system;
}

// Both clocks move by the same span; the cast to the system clock's tick truncates any finer
// remainder.
void ManualClock::advance(std::chrono::nanoseconds by) {
    std::lock_guard lock(m_mutex);
    m_monotonic += by;
    m_system += std::chrono::duration_cast<std::chrono::system_clock::duration>(by);
}

// Moves wall time alone, leaving the monotonic time unchanged.
void ManualClock::set_system(std::chrono::system_clock::time_point at) {
    std::lock_guard lock(m_mutex);
    m_system = at;
}

// While fail_with holds text, every open fails with that text and nothing is recorded.
Result<void> Opener::open_url(const std::string& url) {
    if (fail_with) {
        return make_error(*fail_with);
    }
    opened.push_back(url);
    return ok();
}

// Paths are recorded through open_url, so opened holds URLs and paths in call order.
Result<void> Opener::open_path(const std::string& path) { return open_url(path); }

// Every new subscriber, not only the first, is handed start_links at once when it is non-empty;
// start_links is never cleared.
void DeepLinkSource::subscribe(Listener listener) {
    listeners.push_back(listener);
    if (!start_links.empty()) {
        listener(start_links);
    }
}

// Runs the listeners synchronously on the calling thread, in subscription order.
void DeepLinkSource::deliver(const std::vector<std::string>& urls) {
    for (auto& listener : listeners) {
        listener(urls);
    }
}

// One object standing in for every optional service, so the pointers in a Platform are never null;
// exists answers false rather than an error.
class Unavailable : public Tray,
                    public Notifier,
                    public CredentialStore,
                    public ProcessSpawner,
                    public HttpClient {
public:
    Result<void> create(TrayIconSetup) override { return make_error("no tray in this test"); }
    bool exists(const std::string&) const override { return false; }
    Result<void> set_icon(const std::string&, const RgbaImage&) override { return make_error("no tray"); }
    Result<void> set_tooltip(const std::string&, const std::string&) override {
        return make_error("no tray");
    }
    Result<void> set_menu(const std::string&, const TrayMenu&) override { return make_error("no tray"); }
    Result<void> show(const std::string&, const std::string&) override { return make_error("no notifier"); }
    Result<std::optional<std::string>> read(const std::string&, const std::string&) override {
        return make_error("no credential store");
    }
    Result<void> write(const std::string&, const std::string&, const std::string&) override {
        return make_error("no credential store");
    }
    Result<void> remove(const std::string&, const std::string&) override {
        return make_error("no credential store");
    }
    Result<std::unique_ptr<ChildProcess>> spawn(const SpawnOptions&) override {
        return make_error("no processes");
    }
    Result<HttpResponse> send(const HttpRequest&) override { return make_error("no network"); }
};

// The "main" window is created up front, so find_window("main") succeeds without setup.
Fixture::Fixture() : m_unavailable(std::make_unique<Unavailable>()) {
    windows.windows.push_back(std::make_unique<FakeWindow>("main"));
}

// Defined here, where Unavailable is complete, so the unique_ptr can delete it.
Fixture::~Fixture() = default;

// Builds a new Platform on each call, reading the service pointers at that moment; a pointer set
// later does not reach a Platform built earlier. The test's pointers are not owned and must
// outlive the Platform's use.
Platform Fixture::platform() {
    Platform p;
    p.ui = &loop;
    p.windows = &windows;
    p.events = &events;
    p.tray = tray ? tray : m_unavailable.get();
    p.notifier = notifier ? notifier : m_unavailable.get();
    p.credentials = credentials ? credentials : m_unavailable.get();
    p.opener = &opener;
    p.processes = processes ? processes : m_unavailable.get();
    p.http = http ? http : m_unavailable.get();
    p.env = &env;
    p.paths = &paths;
    p.clock = &clock;
    p.deep_links = &deep_links;
    return p;
}

} // namespace norv::headless
