#include "bridge/bridge_executable.hpp"
#include "core/codec.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace norv {
namespace {

namespace fs = std::filesystem;

const std::string NOT_FOUND =
    "Bridge binary not found. Run 'dotnet build' or 'dotnet publish' for Corvane.Bridge first.";

// A resource folder, a source folder and a working folder under one temporary root, each
// deep enough that the "../../.." candidates stay inside the root.
class BridgeExecutableSearch : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("norv-exe-" + random_hex(6));
        fs::create_directories(root / "resources");
        fs::create_directories(root / "s/t/u/source");
        fs::create_directories(root / "a/b/c/work");
        search.resource_dir = root / "resources";
        search.source_dir = root / "s/t/u/source";
        search.working_dir = root / "a/b/c/work";
        search.on_skipped = [this](const std::string& text) { skipped.push_back(text); };
    }
    void TearDown() override { fs::remove_all(root); }

    // A file and its folder as a developer's build leaves them, whatever the umask.
    fs::path make_file(const fs::path& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms(0755));
        fs::permissions(path.parent_path(), fs::perms(0755));
        return path;
    }

    fs::path root;
    BridgeSearch search;
    std::vector<std::string> skipped;
};

TEST_F(BridgeExecutableSearch, OverrideIsTheOnlyCandidate) {
    make_file(std::string("resources/resources/bridge/") + BRIDGE_EXECUTABLE_NAME);
    search.override_path = (root / "missing").string();
    auto missing = find_bridge_executable(search);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "CORVANE_BRIDGE_BIN is set to '" + (root / "missing").string() +
                                   "' but the file does not exist");

    search.override_path = "";
    auto empty = find_bridge_executable(search);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error(), "CORVANE_BRIDGE_BIN is set to '' but the file does not exist");

    // Any existing path passes, a folder too; starting it is what fails later.
    search.override_path = root.string();
    ASSERT_TRUE(find_bridge_executable(search));
    EXPECT_EQ(*find_bridge_executable(search), root);
}

TEST_F(BridgeExecutableSearch, PackagedExecutableWinsOverVersionFoldersWhichSortByBytes) {
    const std::string name = BRIDGE_EXECUTABLE_NAME;
    make_file("resources/resources/bridge/2.1.0/" + name);
    const auto ten = make_file("resources/resources/bridge/10.0.0/" + name);
    // A folder without the executable, a link to a folder, and a plain file are passed over.
    fs::create_directories(root / "resources/resources/bridge/0.0.1");
    fs::create_directory_symlink(root / "resources/resources/bridge/2.1.0",
                                 root / "resources/resources/bridge/0.9");
    make_file("resources/resources/bridge/0.1");
    EXPECT_EQ(*find_bridge_executable(search), ten);

    const auto packaged = make_file("resources/resources/bridge/" + name);
    EXPECT_EQ(*find_bridge_executable(search), packaged);
}

TEST_F(BridgeExecutableSearch, PackagedExecutableMustBeARegularFile) {
    fs::create_directories(root / "resources/resources/bridge" / BRIDGE_EXECUTABLE_NAME);
    auto found = find_bridge_executable(search);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), NOT_FOUND);
}

TEST_F(BridgeExecutableSearch, DevelopmentBuildsComeInTheirOrder) {
    const std::string name = BRIDGE_EXECUTABLE_NAME;
    const std::string bin = "corvane-cli/src/Corvane.Bridge/bin/";
    // Made last to first, so each newly made one must win.
    const std::vector<std::string> order = {
        bin + "Release/net8.0/publish/" + name, // source folder, variants in order
        bin + "Debug/" + name,
        bin + "Release/" + name,
        bin + "Debug/net8.0/" + name,
        bin + "Release/net8.0/" + name,
    };
    // The source folder is root/s/t/u/source, so "../../../" is root/s.
    std::vector<fs::path> made;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        made.push_back(make_file("s/" + *it));
        EXPECT_EQ(fs::weakly_canonical(*find_bridge_executable(search)), fs::weakly_canonical(made.back()))
            << *it;
    }
}

TEST_F(BridgeExecutableSearch, WorkingFolderCandidatesComeLast) {
    const std::string name = BRIDGE_EXECUTABLE_NAME;
    const std::string bin = "corvane-cli/src/Corvane.Bridge/bin/";
    // From root/a/b/c/work, "../../../" is root/a and "../../" is root/a/b.
    const std::vector<std::string> order = {
        "a/" + bin + "Release/net8.0/publish/" + name, "a/" + bin + "Debug/net8.0/" + name,
        "a/" + bin + "Release/net8.0/" + name,         "a/b/" + bin + "Release/net8.0/publish/" + name,
        "a/b/" + bin + "Debug/net8.0/" + name,         "a/b/" + bin + "Release/net8.0/" + name,
    };
    search.source_dir.clear();
    auto none = find_bridge_executable(search);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), NOT_FOUND);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        const auto made = make_file(*it);
        EXPECT_EQ(fs::weakly_canonical(*find_bridge_executable(search)), fs::weakly_canonical(made)) << *it;
    }
    // A development build beside the sources goes before all of them.
    search.source_dir = root / "s/t/u/source";
    const auto dev = make_file("s/" + bin + "Debug/" + name);
    EXPECT_EQ(fs::weakly_canonical(*find_bridge_executable(search)), fs::weakly_canonical(dev));
}

// The owners and modes a development Bridge and its folder may have: only what the user or
// root owns and only they may change.
TEST(BridgeCandidateTrust, OnlyTheUserOrRootMayHaveMadeOrChangedIt) {
    constexpr std::uint32_t USER = 1000;
    constexpr std::uint32_t REGULAR = 0100000;
    constexpr std::uint32_t FOLDER = 0040000;
    constexpr std::uint32_t LINK = 0120000;
    struct Case {
        const char* what;
        std::uint32_t owner;
        std::uint32_t mode;
        EntryKind kind;
        std::optional<std::string> reason;
    };
    const Case cases[] = {
        {"the user's file", USER, REGULAR | 0755, EntryKind::File, std::nullopt},
        {"root's file", 0, REGULAR | 0755, EntryKind::File, std::nullopt},
        {"a file only its owner may run", USER, REGULAR | 0700, EntryKind::File, std::nullopt},
        {"a set-user-id file of the user", USER, REGULAR | 04755, EntryKind::File, std::nullopt},
        {"another user's file", 1001, REGULAR | 0755, EntryKind::File,
         "it belongs to another user (id 1001)"},
        {"another user's read-only file", 65534, REGULAR | 0500, EntryKind::File,
         "it belongs to another user (id 65534)"},
        {"a file its group may write", USER, REGULAR | 0775, EntryKind::File, "its group may write to it"},
        {"a file others may write", USER, REGULAR | 0757, EntryKind::File, "other users may write to it"},
        {"root's file anyone may write", 0, REGULAR | 0777, EntryKind::File, "other users may write to it"},
        {"a link", USER, LINK | 0777, EntryKind::File, "it is not a regular file"},
        {"a folder where a file should be", USER, FOLDER | 0755, EntryKind::File, "it is not a regular file"},
        {"the user's folder", USER, FOLDER | 0755, EntryKind::Folder, std::nullopt},
        {"root's folder", 0, FOLDER | 0755, EntryKind::Folder, std::nullopt},
        {"another user's folder", 1001, FOLDER | 0755, EntryKind::Folder,
         "it belongs to another user (id 1001)"},
        {"a folder its group may write", USER, FOLDER | 0775, EntryKind::Folder, "its group may write to it"},
        {"a sticky folder anyone may write", 0, FOLDER | 01777, EntryKind::Folder,
         "other users may write to it"},
        {"a file where a folder should be", USER, REGULAR | 0755, EntryKind::Folder, "it is not a folder"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(untrusted_entry_reason(c.owner, c.mode, USER, c.kind), c.reason) << c.what;
    }
    // Root, running it, trusts only its own.
    EXPECT_EQ(untrusted_entry_reason(USER, REGULAR | 0755, 0, EntryKind::File),
              "it belongs to another user (id 1000)");

    const FileStatus file{USER, REGULAR | 0755};
    const FileStatus folder{USER, FOLDER | 0755};
    EXPECT_EQ(untrusted_candidate_reason(file, folder, USER), std::nullopt);
    EXPECT_EQ(untrusted_candidate_reason(file, FileStatus{USER, FOLDER | 0777}, USER),
              "its folder: other users may write to it");
    EXPECT_EQ(
        untrusted_candidate_reason(FileStatus{1001, REGULAR | 0755}, FileStatus{USER, FOLDER | 0777}, USER),
        "it belongs to another user (id 1001)");
}

// A development Bridge that another user could have put or changed is passed over, with a
// line saying why, for the next candidate or none; the override is never checked.
TEST_F(BridgeExecutableSearch, PassesOverDevelopmentBuildsOthersCouldHaveWritten) {
    const std::string name = BRIDGE_EXECUTABLE_NAME;
    const std::string bin = "corvane-cli/src/Corvane.Bridge/bin/";
    const auto source_build = make_file("s/" + bin + "Debug/" + name);
    const auto working_build = make_file("a/b/" + bin + "Release/net8.0/" + name);

    // A folder others may write to: the file could have been put there by anyone.
    fs::permissions(source_build.parent_path(), fs::perms(0777));
    EXPECT_EQ(fs::weakly_canonical(*find_bridge_executable(search)), fs::weakly_canonical(working_build));
    ASSERT_EQ(skipped.size(), 1u);
    EXPECT_EQ(skipped[0], "Norv: the Bridge executable " + source_build.lexically_normal().string() +
                              " was not started because its folder: other users may write to it");

    // A file its group may change, then a link in place of the file.
    fs::permissions(working_build, fs::perms(0775));
    skipped.clear();
    auto none = find_bridge_executable(search);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), NOT_FOUND);
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_EQ(skipped[1], "Norv: the Bridge executable " + working_build.lexically_normal().string() +
                              " was not started because its group may write to it");
    fs::remove(working_build);
    fs::create_symlink(source_build, working_build);
    skipped.clear();
    EXPECT_FALSE(find_bridge_executable(search));
    ASSERT_EQ(skipped.size(), 2u);
    EXPECT_NE(skipped[1].find("because it is not a regular file"), std::string::npos) << skipped[1];

    // Once only the user may write to the folder, the development build runs again.
    fs::permissions(source_build.parent_path(), fs::perms(0755));
    EXPECT_EQ(fs::weakly_canonical(*find_bridge_executable(search)), fs::weakly_canonical(source_build));

    // The variable names a program the user chose: it is not second-guessed.
    fs::permissions(source_build, fs::perms(0777));
    search.override_path = source_build.string();
    skipped.clear();
    EXPECT_EQ(*find_bridge_executable(search), source_build);
    EXPECT_TRUE(skipped.empty());
}

} // namespace
} // namespace norv
