/*
 * Tests the diagnostics log written by append_diagnostics_log and append_diagnostics_entry. Each
 * text becomes one entry followed by a line feed in diagnostics.log under the logs folder. Entries
 * over DIAGNOSTICS_ENTRY_CAP are cut and marked, and the file rotates to a single .1 copy once it
 * passes its size limit. The tests also check permissions: log files end up 0600 and the logs
 * folder 0700 whichever writer creates it, while a folder reached through a symbolic link is left
 * as it is.
 */
#include "bridge/bridge_supervisor.hpp"
#include "commands/diagnostics_log.hpp"
#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

using namespace norv;
using norv::testing::TestApp;

namespace {
// Reads the whole file in binary mode, so \r\n sequences come back exactly as written.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

// Six texts, including an empty one and one that already ends in a line feed, each get exactly one
// \n added. The empty text becomes a bare line, and "ends\n" leaves a blank line at the end of the
// file.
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

// The text has 40 bytes short of the cap in a's, then three two-byte characters, 30 line feeds and
// 100000 b's, so the cut falls near the multi-byte characters.
TEST(DiagnosticsLog, ALongEntryIsCutAtACharacterBoundaryAndMarked) {
    // Multi-byte characters around the cut, and line feeds that are kept as they are.
    const std::string text = std::string(DIAGNOSTICS_ENTRY_CAP - 40, 'a') + "\u00e9\u00e9\u00e9" +
                             std::string(30, '\n') + std::string(100000, 'b');
    const std::string entry = diagnostics_entry(text);
    EXPECT_LE(entry.size(), DIAGNOSTICS_ENTRY_CAP);
    // The marker gives the whole text's byte length, not the length that was kept.
    const std::string marker = " [cut: " + std::to_string(text.size()) + " bytes in all]";
    ASSERT_GT(entry.size(), marker.size());
    EXPECT_EQ(entry.substr(entry.size() - marker.size()), marker);
    const std::string kept = entry.substr(0, entry.size() - marker.size());
    // The kept part is the text's start, unchanged, ending on a whole character.
    EXPECT_EQ(text.rfind(kept, 0), 0u);
    // A UTF-8 lead byte has its top two bits set to 11; ending on one would leave a character
    // split.
    EXPECT_NE(static_cast<unsigned char>(kept.back()) & 0xC0, 0xC0);
    // A text exactly at the cap comes back whole and unmarked, with its line feeds unescaped.
    EXPECT_EQ(diagnostics_entry(std::string(DIAGNOSTICS_ENTRY_CAP, '\n')),
              std::string(DIAGNOSTICS_ENTRY_CAP, '\n'));
}

TEST(DiagnosticsLog, RotatesPastItsSizeKeepingOnePreviousFileCreatedForTheOwnerOnly) {
    TestApp t;
    const auto dir = std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs";
    // With a 10-byte limit, "one\n" and "two\n" fill 8 bytes. "three\n" would make 14, so the file
    // moves to .1 and three starts a new file of 6 bytes. "four\n" would make 11, so three moves
    // to .1 and the one-two file is gone. "5\n" then brings four's file to 7 bytes.
    for (const char* text : {"one", "two", "three", "four"}) {
        ASSERT_TRUE(append_diagnostics_entry(dir, text, 10));
    }
    // An entry that would take the file past 10 bytes starts a new one; the older file goes.
    EXPECT_EQ(read(dir / "diagnostics.log"), "four\n");
    EXPECT_EQ(read(dir / "diagnostics.log.1"), "three\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "diagnostics.log.2"));
    ASSERT_TRUE(append_diagnostics_entry(dir, "5", 10));
    EXPECT_EQ(read(dir / "diagnostics.log"), "four\n5\n");
    // The file created by rotation is 0600: only the owner can read and write it.
    struct stat info {};
    ASSERT_EQ(::stat((dir / "diagnostics.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// A file left at 0644 is tightened to 0600 when the next entry is appended, and its earlier
// contents are kept.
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

// A regular file named logs blocks the folder; the command fails with a "Cannot create log dir: "
// text and leaves that file untouched.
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

// With no profile folder, the log goes under the working folder. The working folder is restored
// before the assertions run, so a failure cannot leave it changed for later tests.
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

// The logs hold the Bridge's output and the page's reports: the folder is the owner's
// alone, whoever writes to it first, and a folder an earlier version left open to others
// is closed at the next write.
TEST(DiagnosticsLog, TheLogsFolderIsTheOwnersAloneNewOrLeftOpenByAnEarlierVersion) {
    // Each writer runs against a fresh app whose logs folder is either absent (earlier 0) or
    // already created with mode 0755 or 0777; afterwards the folder must be exactly 0700.
    struct Writer {
        const char* name;
        std::function<void(TestApp&, const std::filesystem::path&)> write;
    };
    const std::vector<Writer> writers = {
        {"the page's entry",
         [](TestApp& t, const std::filesystem::path&) {
             EXPECT_TRUE(t.call("append_diagnostics_log", Json{{"text", "x"}}).success);
         }},
        {"an entry of the program's own",
         [](TestApp&, const std::filesystem::path& dir) { EXPECT_TRUE(append_diagnostics_entry(dir, "x")); }},
        {"a line of another log",
         [](TestApp&, const std::filesystem::path& dir) { EXPECT_TRUE(append_line(dir, "other.log", "x")); }},
        {"the Bridge's log",
         [](TestApp& t, const std::filesystem::path& dir) {
             // Only computing the Bridge's log path must already leave the folder existing and
             // 0700, since stat has to succeed below.
             EXPECT_EQ(bridge_log_path(&t.fixture.paths), dir / "bridge.log");
         }},
    };
    for (const auto& writer : writers) {
        for (const unsigned earlier : {0u, 0755u, 0777u}) {
            TestApp t;
            const auto dir = corvane_logs_dir(&t.fixture.paths);
            if (earlier != 0) {
                std::filesystem::create_directories(dir);
                ASSERT_EQ(::chmod(dir.c_str(), earlier), 0);
            }
            writer.write(t, dir);
            struct stat info {};
            ASSERT_EQ(::stat(dir.c_str(), &info), 0) << writer.name;
            EXPECT_EQ(info.st_mode & 0777, 0700u) << writer.name << ", earlier mode " << std::oct << earlier;
        }
    }
}

// The logs folder is a symbolic link to a 0755 folder: the entry is written through the link, and
// the target's mode is not changed to 0700.
TEST(DiagnosticsLog, ALogsFolderLinkedElsewhereByTheUserIsLeftAsItIs) {
    TestApp t;
    const auto dir = corvane_logs_dir(&t.fixture.paths);
    const auto elsewhere = t.fixture.paths.root / "shared-logs";
    std::filesystem::create_directories(elsewhere);
    ASSERT_EQ(::chmod(elsewhere.c_str(), 0755), 0);
    std::filesystem::create_directories(dir.parent_path());
    std::filesystem::create_directory_symlink(elsewhere, dir);
    ASSERT_TRUE(append_diagnostics_entry(dir, "x"));
    struct stat info {};
    ASSERT_EQ(::stat(elsewhere.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    EXPECT_EQ(read(elsewhere / "diagnostics.log"), "x\n");
}
