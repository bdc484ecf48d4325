// Page messages as anything running in the page may send them: the reader takes the text
// as it came; then, for a JSON object, this run's key is put in and the call is routed,
// so the command table, the access check and the components behind it see the input.
#include "commands/dispatch.hpp"
#include "core/codec.hpp"
#include "platform/headless/headless_shell.hpp"
#include "shell/page_call.hpp"

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <set>

namespace {

constexpr const char* RUN_KEY = "fuzz-run-key";

// Commands that start the Bridge or reach the network run as tasks for seconds each; they
// would only slow the search down.
const std::set<std::string> SKIPPED = {"retry_bridge", "start_relay", "complete_relay"};

// The application as start-up assembles it, on the headless shell, kept for the whole run.
struct Channel {
    Channel() {
        add("/index.html", "home");
        add("/404.html", "not found");
        fixture.windows.windows.push_back(std::make_unique<norv::headless::FakeWindow>());
        shell.register_component({norv::ComponentKind::WindowState, "window-state",
                                  norv::Json{{"filename", ".window-state.json"}}});
        shell.register_component({norv::ComponentKind::Store, "store"});
        app = std::make_shared<norv::App>(shell.platform(), nullptr, 2);
        shell.set_app(app);
        norv::ShellHandlers handlers;
        handlers.on_command = [this](norv::CommandCall call) {
            return norv::dispatch_command(app, std::move(call)) == norv::DispatchResult::Taken;
        };
        shell.set_handlers(std::move(handlers));
        auto context = norv::build_app_context(table);
        app->set_context(*context);
        (void)shell.run(*context);
    }

    void add(std::string path, std::string body) {
        strings.push_back(std::move(path));
        blobs.push_back(norv::brotli_compress(body, 5));
        table.assets.push_back(
            norv::PackedAsset{strings.back(), "text/html; charset=utf-8", blobs.back(), body.size(), {}});
    }

    std::deque<std::string> strings;
    std::deque<std::vector<std::uint8_t>> blobs;
    norv::AssetTable table;
    norv::headless::Fixture fixture;
    norv::headless::HeadlessShell shell{fixture, RUN_KEY};
    norv::AppHandle app;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    // Kept for the whole run; only its scratch folders are removed when the run exits.
    static Channel* channel = [] {
        auto* made = new Channel();
        static const std::filesystem::path root = made->fixture.paths.root;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        });
        return made;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)norv::read_page_call(norv::PageMessage{text, true}, RUN_KEY);

    auto parsed = norv::parse_json(text);
    if (!parsed || !parsed->is_object()) {
        return 0;
    }
    norv::Json message = std::move(parsed).value();
    message["key"] = RUN_KEY;
    if (message["cmd"].is_string() && SKIPPED.count(message["cmd"].get<std::string>())) {
        return 0;
    }
    (void)channel->shell.post_message(norv::to_json_text(message), true, std::chrono::milliseconds(200));
    return 0;
}
