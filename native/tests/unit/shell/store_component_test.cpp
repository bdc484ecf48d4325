/*
 * Tests StoreComponent, a key-value store kept as a JSON file in one folder and driven through
 * calls named by strings. load opens a file by its relative path and returns a rid, and set, get,
 * has, keys, length, delete, clear, save and reload all act on that rid. The tests check four
 * things. A file the store refuses to read is renamed with a ".refused" suffix, and the store
 * starts empty. A set that would make the saved file larger than STORE_FILE_CAP fails and changes
 * nothing. The size the store works out for its file matches what save writes, to the byte.
 */
#include "shell/store_component.hpp"

#include "platform/bounded_file.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace norv;

namespace {

// A new temporary folder for each case, removed with everything in it when the object is
// destroyed; mkdtemp fills in the XXXXXX of the pattern.
struct StoreFolder {
    std::filesystem::path path;
    StoreFolder() {
        char pattern[] = "/tmp/norv-store-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~StoreFolder() {
        // The error_code overload of remove_all does not throw, which matters inside a destructor.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    // The one file name every test loads, relative to the folder.
    std::filesystem::path file() const { return path / "corvane-layout.json"; }
};

std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace

// Each hostile file must still let load succeed with an empty store. The cases are a million
// nested brackets, text that is not JSON, a document that is not an object, a link to an endless
// device, a FIFO, which blocks whoever opens it for reading until a writer appears, and a file
// past the size limit.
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
             // (32u << 20) + 1 is 33554433 bytes, one byte past 32 MiB.
             std::filesystem::resize_file(file, (32u << 20) + 1);
         }},
    };
    for (const auto& c : cases) {
        StoreFolder folder;
        c.make(folder.file());
        StoreComponent store(folder.path);
        auto rid = store.call("load", Json{{"path", "corvane-layout.json"}});
        ASSERT_TRUE(rid) << c.what << ": " << rid.error();
        // A length of 0 shows the store started empty.
        EXPECT_EQ(*store.call("length", Json{{"rid", *rid}}), Json(0)) << c.what;
        auto aside = folder.file();
        aside += ".refused";
        // symlink_status checks the link itself rather than following it to /dev/zero, which
        // exists either way; the second check shows the original name is now free.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(aside))) << c.what;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(folder.file()))) << c.what;
        // The store works on a fresh file from here on.
        ASSERT_TRUE(store.call("set", Json{{"rid", *rid}, {"key", "k"}, {"value", "v"}}));
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        // The refused content is not brought back: after the save, the file holds only the value
        // set since.
        EXPECT_EQ(Json::parse(read(folder.file())), Json({{"k", "v"}})) << c.what;
    }
}

// An earlier refused file keeps its name and content; the newly refused file is given the
// ".refused-2" name beside it.
TEST(StoreComponent, AnEarlierSetAsideFileIsKept) {
    StoreFolder folder;
    std::ofstream(folder.path / "corvane-layout.json.refused") << "first";
    std::ofstream(folder.file()) << "second";
    StoreComponent store(folder.path);
    ASSERT_TRUE(store.call("load", Json{{"path", "corvane-layout.json"}}));
    EXPECT_EQ(read(folder.path / "corvane-layout.json.refused"), "first");
    EXPECT_EQ(read(folder.path / "corvane-layout.json.refused-2"), "second");
}

// The keys come back in the order the file lists them, "b" before "a", not sorted.
TEST(StoreComponent, AValidFileIsReadAsItStands) {
    StoreFolder folder;
    std::ofstream(folder.file()) << R"({"b":1,"a":{"x":[1,2]}})";
    StoreComponent store(folder.path);
    auto rid = store.call("load", Json{{"path", "corvane-layout.json"}});
    ASSERT_TRUE(rid);
    EXPECT_EQ(*store.call("keys", Json{{"rid", *rid}}), Json::parse(R"(["b","a"])"));
    // A valid file leaves no refused copy.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "corvane-layout.json.refused"));
}

TEST(StoreComponent, AWriteThatTheNextStartCouldNotReadIsRefusedAndTheLastGoodFileKept) {
    // Each value alone fits; the two together would pass the size the store reads back.
    const std::string half(STORE_FILE_CAP / 2 + 1024, 'x');
    // Runs once with autoSave off and once with it on; in both, the over-cap set fails before
    // anything reaches the file.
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
        // The error quotes the cap in bytes: 33554432 is 32 << 20, or 32 MiB.
        EXPECT_NE(refused.error().find("more than the 33554432"), std::string::npos) << refused.error();
        // Replacing a value keeps the one before it.
        ASSERT_FALSE(store.call("set", Json{{"rid", *rid}, {"key", "a"}, {"value", half + half}}));
        // Neither failed set changed the store in memory: "a" still holds half and "b" was never
        // added, so the save writes the same bytes as before.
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

// The store keeps the size of its file as values come and go, instead of writing the whole
// store out at every set. Whatever was done before, a value that brings the file to exactly
// the cap is taken, and one byte more is refused.
TEST(StoreComponent, ASetIsMeasuredAgainstTheFileAsItWouldBeWritten) {
    using Step = std::function<void(StoreComponent&, const Json& rid)>;
    // Step builders: set stores one value, and command calls a method with the rid and, if one is
    // given, a key. Both fail the test if the call fails.
    auto set = [](std::string key, Json value) -> Step {
        return [key, value](StoreComponent& store, const Json& rid) {
            ASSERT_TRUE(store.call("set", Json{{"rid", rid}, {"key", key}, {"value", value}}));
        };
    };
    auto command = [](std::string name, std::string key = {}) -> Step {
        return [name, key](StoreComponent& store, const Json& rid) {
            Json args{{"rid", rid}};
            if (!key.empty()) {
                args["key"] = key;
            }
            ASSERT_TRUE(store.call(name, args));
        };
    };
    // Nested containers, empty ones, null, booleans, a fraction and an escaped line break each
    // change the written length in their own way.
    const Json nested = Json::parse(R"({"a":[1,{"b":[],"c":{}},"x\ny"],"d":{"e":null,"f":[true,2.5]}})");
    const std::vector<std::pair<std::string, std::vector<Step>>> cases = {
        {"an empty store", {}},
        {"one text", {set("corvane:install-id", "id-1")}},
        {"nested values and escapes",
         {set("norv:sources:density", nested),
          set("k\"\\\n\t", "\x01 \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"),
          set("arr", Json::array({nested, nested}))}},
        {"a value replaced by a larger and a smaller one",
         {set("a", nested), set("a", std::string(5000, 'y')), set("a", 7), set("b", nested)}},
        {"deletes, a clear and more sets",
         {set("a", nested), set("b", "x"), command("delete", "a"), command("delete", "missing"),
          command("clear"), set("c", nested), set("d", Json::array())}},
        {"a save and a reload", {set("a", nested), set("b", "text"), command("save"), command("reload")}},
        {"text that is not UTF-8", {set("bad", "\xFF\xFE ok \xC3")}},
    };
    // Each history is followed by a save that fixes the file's size; then the largest "fill" value
    // that still fits is worked out from that size.
    for (const auto& [name, steps] : cases) {
        StoreFolder folder;
        StoreComponent store(folder.path);
        auto rid = store.call("load", Json{{"path", "corvane-layout.json"}});
        ASSERT_TRUE(rid) << rid.error();
        for (const auto& step : steps) {
            step(store, *rid);
        }
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        const std::size_t now = read(folder.file()).size();
        // "fill" adds its key (6 bytes), its quoted text, ": ", and a line break, indent and
        // comma; an empty store's "{}" becomes "{\n" and "\n}" around the first entry.
        const std::size_t around = 14;
        // For example, if the saved file were 100 bytes, fill would be STORE_FILE_CAP - 114: a
        // value of fill + 1 bytes must fail, and one of fill bytes must pass.
        const std::size_t fill = STORE_FILE_CAP - now - around;
        auto too_much =
            store.call("set", Json{{"rid", *rid}, {"key", "fill"}, {"value", std::string(fill + 1, 'f')}});
        // The larger value is tried first, so the exact set is measured against the store as the
        // failed attempt left it.
        EXPECT_FALSE(too_much) << name;
        auto exact =
            store.call("set", Json{{"rid", *rid}, {"key", "fill"}, {"value", std::string(fill, 'f')}});
        ASSERT_TRUE(exact) << name << ": " << exact.error();
        ASSERT_TRUE(store.call("save", Json{{"rid", *rid}}));
        // The file landing exactly on the cap shows that the store's running size matched the
        // writer for this history.
        EXPECT_EQ(read(folder.file()).size(), STORE_FILE_CAP) << name;
    }
}
