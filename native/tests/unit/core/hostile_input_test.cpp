// Outside JSON and files as a hostile or broken local program would leave them: nested
// without end, devices and FIFOs in place of files, files far over any sensible size.
#include "core/json.hpp"
#include "platform/bounded_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace norv;

namespace {

// Builds depth opening brackets followed by as many closing ones; depth 2 gives "[[]]".
std::string nested(std::size_t depth, char open = '[', char close = ']') {
    return std::string(depth, open) + std::string(depth, close);
}

// Nests depth objects, each with one member "a", around the value 1; depth 2 gives {"a":{"a":1}}.
std::string nested_objects(std::size_t depth) {
    std::string text;
    for (std::size_t i = 0; i < depth; ++i) {
        text += "{\"a\":";
    }
    text += "1";
    text += std::string(depth, '}');
    return text;
}

// Creates a fresh directory from a mkdtemp pattern under /tmp and removes it and its contents on
// destruction. The error_code overload of remove_all keeps the destructor from throwing.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char pattern[] = "/tmp/norv-hostile-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// All four parsers must accept exactly 512 levels of arrays or objects and refuse 513 with the
// same message: plain, ordered, unique keys throughout and unique keys at the top level only. The
// 200000- and 1000000-deep inputs check that the same refusal holds for far deeper text.
TEST(JsonDepth, EveryParserRefusesInputNestedPastTheLimitAndTakesTheLimitItself) {
    const std::string too_deep_text = "invalid JSON: nested deeper than 512 levels";
    struct Case {
        const char* what;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {"arrays at the limit", nested(512), true},
        {"objects at the limit", nested_objects(512), true},
        {"arrays one past the limit", nested(513), false},
        {"objects one past the limit", nested_objects(513), false},
        {"a page message's arguments", "{\"args\":" + nested(200000) + "}", false},
        {"a store file", nested(1000000), false},
    };
    for (const auto& c : cases) {
        auto plain = parse_json(c.text);
        auto ordered = parse_ordered_json(c.text);
        auto unique = parse_json_unique_keys(c.text);
        auto top = parse_json_unique_keys(c.text, UniqueKeys::TopLevel);
        EXPECT_EQ(plain.has_value(), c.accepted) << c.what;
        EXPECT_EQ(ordered.has_value(), c.accepted) << c.what;
        EXPECT_EQ(unique.has_value(), c.accepted) << c.what;
        EXPECT_EQ(top.has_value(), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_EQ(plain.error(), too_deep_text) << c.what;
            EXPECT_EQ(ordered.error(), too_deep_text) << c.what;
            EXPECT_EQ(unique.error(), too_deep_text) << c.what;
            EXPECT_EQ(top.error(), too_deep_text) << c.what;
        }
    }
}

// Ordinary parsing is checked too. parse_ordered_json keeps member order, so the first key is b.
// Incomplete or trailing text gives the bare "invalid JSON", and a repeated key is reported by
// name.
TEST(JsonDepth, OrdinaryTextsAndErrorsAreAsBefore) {
    EXPECT_EQ(*parse_ordered_json(R"({"b":1,"a":[true,null]})"),
              OrderedJson::parse(R"({"b":1,"a":[true,null]})"));
    EXPECT_EQ(parse_ordered_json(R"({"b":1,"a":[true,null]})")->begin().key(), "b");
    EXPECT_EQ(parse_json("[1,").error(), "invalid JSON");
    EXPECT_EQ(parse_json("1 2").error(), "invalid JSON");
    EXPECT_EQ(parse_json_unique_keys(R"({"a":1,"a":2})").error(), "duplicate member \"a\"");
}

// read() is true for a file read whole, an empty one included, and a missing path gives Missing
// rather than Refused.
TEST(BoundedFile, ReadsRegularFilesWhole) {
    TempDir dir;
    std::ofstream(dir.path / "small") << "hello";
    std::ofstream(dir.path / "empty");
    auto small = read_bounded_file(dir.path / "small", 5);
    ASSERT_TRUE(small.read()) << small.text;
    EXPECT_EQ(small.text, "hello");
    auto empty = read_bounded_file(dir.path / "empty", 5);
    ASSERT_TRUE(empty.read());
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(read_bounded_file(dir.path / "absent", 5).status, FileReadStatus::Missing);
}

// A FIFO, a symlink to /dev/zero, a directory and a file one byte over the 1024-byte cap must each
// be refused within two seconds. Reading a FIFO with no writer would block, and reading /dev/zero
// never ends.
TEST(BoundedFile, RefusesDevicesFifosFoldersAndFilesOverTheCapAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir.path / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path / "zero");
    std::filesystem::create_directory(dir.path / "folder");
    std::ofstream(dir.path / "large") << std::string(1025, 'x');
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"fifo", "is not a regular file"},
        {"zero", "is not a regular file"},
        {"folder", "is not a regular file"},
        {"large", "is larger than its limit of 1024 bytes"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        auto file = read_bounded_file(dir.path / c.name, 1024);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2)) << c.name;
        EXPECT_EQ(file.status, FileReadStatus::Refused) << c.name;
        // The refusal text names both the reason and the full path.
        EXPECT_NE(file.text.find(c.reason), std::string::npos) << c.name << ": " << file.text;
        EXPECT_NE(file.text.find((dir.path / c.name).string()), std::string::npos) << c.name;
    }
    // The same 1025-byte file is read whole once the cap equals its size, so a file exactly at the
    // cap is allowed.
    EXPECT_EQ(read_bounded_file(dir.path / "large", 1025).text, std::string(1025, 'x'));
}
