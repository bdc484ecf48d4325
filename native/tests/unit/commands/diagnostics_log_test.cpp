#include "commands/diagnostics_log.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace norv;
using norv::testing::TestApp;

namespace {
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

TEST(DiagnosticsLog, AppendsEachTextAsItArrivedWithOneLineFeedInCallOrder) {
    TestApp t;
    const auto log =
        std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs" / "diagnostics.log";
    // Line breaks and backslashes of the text's own are kept: a multi-line report stays
    // readable, and texts that differ stay different in the log.
    for (const char* text : {"first report", "", "two\r\nlines", "a\\nb", "a\nb", "ends\n"}) {
        EXPECT_EQ(t.call("append_diagnostics_log", Json{{"text", text}}).value, Json(nullptr));
    }
    EXPECT_EQ(read(log), "first report\n\ntwo\r\nlines\na\\nb\na\nb\nends\n\n");
}

TEST(DiagnosticsLog, ALongEntryIsCutAtACharacterBoundaryAndMarked) {
    // Multi-byte characters around the cut, and line feeds that are kept as they are.
    const std::string text = std::string(DIAGNOSTICS_ENTRY_CAP - 40, 'a') + "\u00e9\u00e9\u00e9" +
                             std::string(30, '\n') + std::string(100000, 'b');
    const std::string entry = diagnostics_entry(text);
    EXPECT_LE(entry.size(), DIAGNOSTICS_ENTRY_CAP);
    const std::string marker = " [cut: " + std::to_string(text.size()) + " bytes in all]";
    ASSERT_GT(entry.size(), marker.size());
    EXPECT_EQ(entry.substr(entry.size() - marker.size()), marker);
    const std::string kept = entry.substr(0, entry.size() - marker.size());
    // The kept part is the text's start, unchanged, ending on a whole character.
    EXPECT_EQ(text.rfind(kept, 0), 0u);
    EXPECT_NE(static_cast<unsigned char>(kept.back()) & 0xC0, 0xC0);
    EXPECT_EQ(diagnostics_entry(std::string(DIAGNOSTICS_ENTRY_CAP, '\n')),
              std::string(DIAGNOSTICS_ENTRY_CAP, '\n'));
}

TEST(DiagnosticsLog, RotatesPastItsSizeKeepingOnePreviousFileCreatedForTheOwnerOnly) {
    TestApp t;
    const auto dir = std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs";
    for (const char* text : {"one", "two", "three", "four"}) {
        ASSERT_TRUE(append_diagnostics_entry(dir, text, 10));
    }
    // An entry that would take the file past 10 bytes starts a new one; the older file goes.
    EXPECT_EQ(read(dir / "diagnostics.log"), "four\n");
    EXPECT_EQ(read(dir / "diagnostics.log.1"), "three\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "diagnostics.log.2"));
    ASSERT_TRUE(append_diagnostics_entry(dir, "5", 10));
    EXPECT_EQ(read(dir / "diagnostics.log"), "four\n5\n");
    struct stat info {};
    ASSERT_EQ(::stat((dir / "diagnostics.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(DiagnosticsLog, ALogLeftReadableByOthersIsMadeOwnerOnlyAtItsNextEntry) {
    TestApp t;
    const auto dir = std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "diagnostics.log") << "from an earlier version\n";
    ASSERT_EQ(::chmod((dir / "diagnostics.log").c_str(), 0644), 0);
    ASSERT_TRUE(append_diagnostics_entry(dir, "now"));
    struct stat info {};
    ASSERT_EQ(::stat((dir / "diagnostics.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(read(dir / "diagnostics.log"), "from an earlier version\nnow\n");
}

TEST(DiagnosticsLog, AFileWhereTheFolderShouldBeIsReportedAndNothingIsWritten) {
    TestApp t;
    const auto corvane = std::filesystem::path(*t.fixture.paths.profile) / ".corvane";
    std::filesystem::create_directories(corvane);
    std::ofstream(corvane / "logs") << "in the way";
    auto answer = t.call("append_diagnostics_log", Json{{"text", "x"}});
    EXPECT_FALSE(answer.success);
    EXPECT_EQ(answer.value.get<std::string>().rfind("Cannot create log dir: ", 0), 0u);
    EXPECT_EQ(read(corvane / "logs"), "in the way");
}

TEST(DiagnosticsLog, WithoutAProfileFolderTheWorkingFolderStandsIn) {
    TestApp t;
    t.fixture.paths.profile.reset();
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(t.fixture.paths.root);
    auto answer = t.call("append_diagnostics_log", Json{{"text", "here"}});
    std::filesystem::current_path(cwd);
    EXPECT_TRUE(answer.success);
    EXPECT_EQ(read(t.fixture.paths.root / ".corvane" / "logs" / "diagnostics.log"), "here\n");
}
