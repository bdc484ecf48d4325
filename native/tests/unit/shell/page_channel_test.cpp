// The page channel as every adapter runs it: raw message text in, reply text out, through the
// headless shell. What only a real window shows stays with the end-to-end tests.
#include "commands/dispatch.hpp"
#include "core/codec.hpp"
#include "page_scripts.hpp"
#include "platform/headless/headless_shell.hpp"
#include "shell/page_call.hpp"
#include "shell/page_script_fill.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace norv;

namespace {

// The home page and the not-found page, packed as the build packs them.
class SmallExport {
public:
    SmallExport() {
        add("/index.html", "home");
        add("/404.html", "not found");
    }
    const AssetTable& table() const { return m_table; }

private:
    void add(std::string path, std::string body) {
        m_strings.push_back(std::move(path));
        m_blobs.push_back(brotli_compress(body, 5));
        m_table.assets.push_back(
            PackedAsset{m_strings.back(), "text/html; charset=utf-8", m_blobs.back(), body.size(), {}});
    }

    std::deque<std::string> m_strings;
    std::deque<std::vector<std::uint8_t>> m_blobs;
    AssetTable m_table;
};

// An application on the headless shell, assembled as start-up assembles it: the store and
// window-state components registered, the command dispatcher answering named commands.
class PageChannel : public ::testing::Test {
protected:
    void SetUp() override {
        fixture.windows.windows.push_back(std::make_unique<headless::FakeWindow>());
        shell.register_component(
            {ComponentKind::WindowState, "window-state", Json{{"filename", ".window-state.json"}}});
        shell.register_component({ComponentKind::Store, "store"});
        app = std::make_shared<App>(shell.platform(), nullptr, 2);
        shell.set_app(app);
        ShellHandlers handlers;
        handlers.on_command = [this](CommandCall call) {
            return dispatch_command(app, std::move(call)) == DispatchResult::Taken;
        };
        shell.set_handlers(std::move(handlers));
        auto context = build_app_context(assets.table());
        ASSERT_TRUE(context);
        app->set_context(*context);
        ASSERT_TRUE(shell.run(*context));
    }

    void TearDown() override { app->end_runtime(); }

    // The reply to a call from the application's page, parsed.
    Json call(const std::string& kind, const std::string& name, const Json& args = Json::object()) {
        auto reply = shell.post_message(shell.message_for(kind, name, args));
        EXPECT_TRUE(reply) << name << " got no reply";
        return reply ? Json::parse(*reply) : Json();
    }

    SmallExport assets;
    headless::Fixture fixture;
    headless::HeadlessShell shell{fixture, "run-key-of-this-test"};
    AppHandle app;
};

TEST_F(PageChannel, ACallWithoutThisRunsKeyOrFromAnotherOriginIsRefusedAndNothingRuns) {
    const std::string not_the_page = "not allowed: the caller is not the application's page";
    const std::string no_key = "not allowed: the call does not carry this window's key";
    const Json toggle = Json{{"kind", "command"}, {"cmd", "toggle_pause"}, {"args", Json::object()}};
    auto with = [&](const Json& extra) {
        Json message = toggle;
        message.update(extra);
        return to_json_text(message);
    };
    struct Case {
        const char* what;
        std::string text;
        bool from_app_page;
        std::string error;
    };
    const Case cases[] = {
        {"the right key from another origin", with({{"key", "run-key-of-this-test"}}), false, not_the_page},
        {"no key", to_json_text(toggle), true, no_key},
        {"another run's key", with({{"key", "run-key-of-another-run"}}), true, no_key},
        {"the key as a number", with({{"key", 42}}), true, no_key},
        {"an empty key", with({{"key", ""}}), true, no_key},
        {"the right key without a kind",
         to_json_text(Json{{"key", "run-key-of-this-test"}, {"cmd", "toggle_pause"}}), true, no_key},
        {"an array", "[\"run-key-of-this-test\"]", true, no_key},
    };
    for (const auto& c : cases) {
        auto reply = shell.post_message(c.text, c.from_app_page);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(Json::parse(*reply), (Json{{"ok", false}, {"error", c.error}})) << c.what;
    }
    // A message past the cap is refused unread, however well formed it is.
    std::string huge = with({{"key", "run-key-of-this-test"}});
    huge.insert(huge.size() - 1, ",\"pad\":\"" + std::string(PAGE_MESSAGE_CAP, 'x') + "\"");
    auto too_long = shell.post_message(huge, true);
    ASSERT_TRUE(too_long);
    EXPECT_EQ(Json::parse(*too_long)["error"],
              "invalid message from the page: it is " + std::to_string(huge.size()) +
                  " bytes long, more than the " + std::to_string(PAGE_MESSAGE_CAP) + " a message may be");

    auto not_json = shell.post_message("{\"key\":", true);
    ASSERT_TRUE(not_json);
    EXPECT_EQ(Json::parse(*not_json)["error"].get<std::string>().rfind("invalid message from the page: ", 0),
              0u);

    // None of the refused calls flipped the pause; the first accepted one does.
    EXPECT_FALSE(app->state<HealthMonitorState>().paused.get());
    EXPECT_EQ(call("command", "toggle_pause"), (Json{{"ok", true}, {"value", true}}));
}

TEST_F(PageChannel, EachPlatformCommandOutsideTheCapabilityTableIsRefused) {
    const char* outside[] = {
        "plugin:window|set_size",        "plugin:window|hide",       "plugin:window|set_decorations",
        "plugin:webview|create_webview", "plugin:fs|read_text_file", "plugin:shell|open",
        "plugin:process|exit",           "plugin:http|fetch",        "plugin:store|import",
        "plugin:deep-link|register",     "plugin:os|hostname",       "plugin:window|",
    };
    for (const char* command : outside) {
        EXPECT_EQ(call("platform", command),
                  (Json{{"ok", false}, {"error", std::string("not allowed: ") + command}}))
            << command;
    }
    // Inside the table the same channel answers, so the refusals above are the table's.
    EXPECT_EQ(call("platform", "plugin:window|is_maximized"), (Json{{"ok", true}, {"value", false}}));
    EXPECT_EQ(call("platform", "plugin:app|name"), (Json{{"ok", true}, {"value", "Norv"}}));
    // A platform command needs the "plugin:<component>|<command>" form before the table is asked.
    EXPECT_EQ(call("platform", "window|minimize"),
              (Json{{"ok", false}, {"error", "command window|minimize not found"}}));
}

TEST_F(PageChannel, TheStoreWritesItsFileInTheDataFolder) {
    auto loaded = call("platform", "plugin:store|load", Json{{"path", "corvane-layout.json"}});
    ASSERT_EQ(loaded["ok"], true) << loaded.dump();
    const Json rid = loaded["value"];
    EXPECT_EQ(call("platform", "plugin:store|set",
                   Json{{"rid", rid}, {"key", "density"}, {"value", "compact"}})["ok"],
              true);
    EXPECT_EQ(call("platform", "plugin:store|save", Json{{"rid", rid}})["ok"], true);

    std::ifstream file(std::filesystem::path(fixture.paths.app_data_dir()) / "corvane-layout.json");
    ASSERT_TRUE(file);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(Json::parse(text.str()), (Json{{"density", "compact"}}));
    EXPECT_EQ(call("platform", "plugin:store|get", Json{{"rid", rid}, {"key", "density"}})["value"],
              Json("compact"));
}

TEST_F(PageChannel, AnUnknownAssetPathAnswersTheNotFoundPage) {
    for (const char* path : {"/no-such-page", "/alerts/a1/extra/levels", "/settings/missing.txt"}) {
        const AssetResponse response = shell.request_asset(path);
        EXPECT_EQ(response.status, 404) << path;
        EXPECT_EQ(response.body, "not found") << path;
    }
    const AssetResponse home = shell.request_asset("/");
    EXPECT_EQ(home.status, 200);
    EXPECT_EQ(home.body, "home");
}

TEST_F(PageChannel, AnUnknownNamedCommandIsAnsweredNotFound) {
    EXPECT_EQ(call("command", "drop_tables"),
              (Json{{"ok", false}, {"error", "command drop_tables not found"}}));
}

} // namespace

// The page's own script refuses an over-long message before posting it, with the cap the
// shell reads with; neither the key nor the cap may be left as a placeholder.
TEST(PageScripts, CarryThisRunsKeyAndTheMessageCap) {
    bool has_cap = false;
    for (const auto& script : page_scripts()) {
        const std::string source =
            fill_page_script(script.source, PageScriptFill{"run-key-1", "127.0.0.1", PAGE_MESSAGE_CAP});
        EXPECT_EQ(source.find("__NORV_RUN_KEY__"), std::string::npos) << script.name;
        EXPECT_EQ(source.find("__NORV_MESSAGE_CAP__"), std::string::npos) << script.name;
        if (script.source.find("__NORV_MESSAGE_CAP__") != std::string::npos) {
            has_cap = true;
            EXPECT_NE(source.find("\"" + std::to_string(PAGE_MESSAGE_CAP) + "\""), std::string::npos);
            EXPECT_NE(source.find("\"run-key-1\""), std::string::npos);
        }
    }
    EXPECT_TRUE(has_cap);
}
