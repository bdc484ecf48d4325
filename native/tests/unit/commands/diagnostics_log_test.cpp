#include "unit/test_app.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

TEST(DiagnosticsLog, AppendsEachTextWithOneLineFeedInCallOrder) {
    TestApp t;
    const auto log = std::filesystem::path(*t.fixture.paths.profile) / ".corvane" / "logs" / "diagnostics.log";
    for (const char* text : {"first report", "", "two\r\nlines"}) {
        EXPECT_EQ(t.call("append_diagnostics_log", Json{{"text", text}}).value, Json(nullptr));
    }
    EXPECT_EQ(read(log), "first report\n\ntwo\r\nlines\n");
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
