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
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path make_file(const fs::path& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        return path;
    }

    fs::path root;
    BridgeSearch search;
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

} // namespace
} // namespace norv
