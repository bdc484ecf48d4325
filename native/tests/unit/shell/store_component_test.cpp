#include "shell/store_component.hpp"

#include "platform/bounded_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

using namespace norv;

namespace {

struct StoreFolder {
    std::filesystem::path path;
    StoreFolder() {
        char pattern[] = "/tmp/norv-store-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~StoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path file() const { return path / "corvane-layout.json"; }
};

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

TEST(StoreComponent, AFileItCannotTakeIsSetAsideAndThePageStartsFromDefaults) {
    const std::string too_deep = std::string(1000000, '[') + std::string(1000000, ']');
    struct Case {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
    };
    const Case cases[] = {
        {"nested a million deep", [&](const auto& file) { std::ofstream(file) << too_deep; }},
        {"not JSON", [](const auto& file) { std::ofstream(file) << "{\"a\":"; }},
        {"an array", [](const auto& file) { std::ofstream(file) << "[1]"; }},
        {"a link to /dev/zero", [](const auto& file) { std::filesystem::create_symlink("/dev/zero", file); }},
        {"a FIFO", [](const auto& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
        {"over 32 MiB",
         [](const auto& file) {
             std::ofstream(file) << "{}";
             std::filesystem::resize_file(file, (32u << 20) + 1);
         }},
    };
    for (const auto& c : cases) {
        StoreFolder folder;
        c.make(folder.file());
        StoreComponent store(folder.path);
        auto rid = store.call("load", Json{{"path", "corvane-layout.json"}});
        ASSERT_TRUE(rid) << c.what << ": " << rid.error();
        EXPECT_EQ(*store.call("length", Json{{"rid", *rid}}), Json(0)) << c.what;
        auto aside = folder.file();
        aside += ".refused";
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.file()))) << c.what;
        // The store works on a fresh file from here on.
        ASSERT_TRUE(store.call("set", Json{{"rid", *rid}, {"key", "k"}, {"value", "v"}}));
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        EXPECT_EQ(Json::parse(read(folder.file())), Json({{"k", "v"}})) << c.what;
    }
}

TEST(StoreComponent, AnEarlierSetAsideFileIsKept) {
    StoreFolder folder;
    std::ofstream(folder.path / "corvane-layout.json.refused") << "first";
    std::ofstream(folder.file()) << "second";
    StoreComponent store(folder.path);
    ASSERT_TRUE(store.call("load", Json{{"path", "corvane-layout.json"}}));
    EXPECT_EQ(read(folder.path / "corvane-layout.json.refused"), "first");
    EXPECT_EQ(read(folder.path / "corvane-layout.json.refused-2"), "second");
}

TEST(StoreComponent, AValidFileIsReadAsItStands) {
    StoreFolder folder;
    std::ofstream(folder.file()) << R"({"b":1,"a":{"x":[1,2]}})";
    StoreComponent store(folder.path);
    auto rid = store.call("load", Json{{"path", "corvane-layout.json"}});
    ASSERT_TRUE(rid);
    EXPECT_EQ(*store.call("keys", Json{{"rid", *rid}}), Json::parse(R"(["b","a"])"));
    EXPECT_FALSE(std::filesystem::exists(folder.path / "corvane-layout.json.refused"));
}

TEST(StoreComponent, AWriteThatTheNextStartCouldNotReadIsRefusedAndTheLastGoodFileKept) {
    // Each value alone fits; the two together would pass the size the store reads back.
    const std::string half(STORE_FILE_CAP / 2 + 1024, 'x');
    for (const bool auto_save : {false, true}) {
        StoreFolder folder;
        StoreComponent store(folder.path);
        auto rid =
            store.call("load", Json{{"path", "corvane-layout.json"}, {"options", {{"autoSave", auto_save}}}});
        ASSERT_TRUE(rid) << rid.error();
        ASSERT_TRUE(store.call("set", Json{{"rid", *rid}, {"key", "corvane:install-id"}, {"value", "id-1"}}));
        ASSERT_TRUE(store.call("set", Json{{"rid", *rid}, {"key", "a"}, {"value", half}}));
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        const std::string good = read(folder.file());

        auto refused = store.call("set", Json{{"rid", *rid}, {"key", "b"}, {"value", half}});
        ASSERT_FALSE(refused) << "auto-save " << auto_save;
        EXPECT_NE(refused.error().find("more than the 33554432"), std::string::npos) << refused.error();
        // Replacing a value keeps the one before it.
        ASSERT_FALSE(store.call("set", Json{{"rid", *rid}, {"key", "a"}, {"value", half + half}}));
        EXPECT_EQ(*store.call("get", Json{{"rid", *rid}, {"key", "a"}}), Json(half));
        EXPECT_EQ(*store.call("has", Json{{"rid", *rid}, {"key", "b"}}), Json(false));
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        EXPECT_EQ(read(folder.file()), good) << "auto-save " << auto_save;

        // The file still reads back whole at the next start.
        StoreComponent next(folder.path);
        auto reopened = next.call("load", Json{{"path", "corvane-layout.json"}});
        ASSERT_TRUE(reopened);
        EXPECT_EQ(*next.call("get", Json{{"rid", *reopened}, {"key", "corvane:install-id"}}), Json("id-1"));
    }
}
