#include "bridge/bridge_executable.hpp"
#include "core/codec.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <unistd.h>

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

    // A file and the folders down to it as a developer's build leaves them, whatever the umask.
    fs::path make_file(const fs::path& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, fs::perms(0755));
        for (fs::path dir = path.parent_path(); dir != root.parent_path(); dir = dir.parent_path()) {
            fs::permissions(dir, fs::perms(0755));
        }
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
    EXPECT_EQ(find_bridge_executable(search)->path, root);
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
    EXPECT_EQ(find_bridge_executable(search)->path, ten);

    const auto packaged = make_file("resources/resources/bridge/" + name);
    EXPECT_EQ(find_bridge_executable(search)->path, packaged);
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
        EXPECT_EQ(fs::weakly_canonical(find_bridge_executable(search)->path),
                  fs::weakly_canonical(made.back()))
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
        EXPECT_EQ(fs::weakly_canonical(find_bridge_executable(search)->path), fs::weakly_canonical(made))
            << *it;
    }
    // A development build beside the sources goes before all of them.
    search.source_dir = root / "s/t/u/source";
    const auto dev = make_file("s/" + bin + "Debug/" + name);
    EXPECT_EQ(fs::weakly_canonical(find_bridge_executable(search)->path), fs::weakly_canonical(dev));
}

// The owners and modes a development Bridge and the folders and links on its way may have:
// only what the user or root owns and only they may change.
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
        // No one else may rename or remove the user's or root's entries in it.
        {"root's sticky folder anyone may write", 0, FOLDER | 01777, EntryKind::Folder, std::nullopt},
        {"another user's sticky folder", 1001, FOLDER | 01777, EntryKind::Folder,
         "it belongs to another user (id 1001)"},
        {"a sticky file anyone may write", USER, REGULAR | 01777, EntryKind::File,
         "other users may write to it"},
        {"a file where a folder should be", USER, REGULAR | 0755, EntryKind::Folder, "it is not a folder"},
        {"the user's link", USER, LINK | 0777, EntryKind::Link, std::nullopt},
        {"root's link", 0, LINK | 0777, EntryKind::Link, std::nullopt},
        {"another user's link", 65534, LINK | 0777, EntryKind::Link, "it belongs to another user (id 65534)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(untrusted_entry_reason(c.owner, c.mode, USER, c.kind), c.reason) << c.what;
    }
    // Root, running it, trusts only its own.
    EXPECT_EQ(untrusted_entry_reason(USER, REGULAR | 0755, 0, EntryKind::File),
              "it belongs to another user (id 1000)");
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
    EXPECT_EQ(fs::weakly_canonical(find_bridge_executable(search)->path),
              fs::weakly_canonical(working_build));
    ASSERT_EQ(skipped.size(), 1u);
    const std::string open_folder = "the folder " +
                                    fs::weakly_canonical(source_build.parent_path()).string() +
                                    " on its path: other users may write to it";
    EXPECT_EQ(skipped[0], "Norv: the Bridge executable " + source_build.lexically_normal().string() +
                              " was not started because " + open_folder);

    // A file its group may change, then the user's link in place of the file, which is
    // followed to the build in the folder others may write.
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
    EXPECT_EQ(skipped[1], "Norv: the Bridge executable " + working_build.lexically_normal().string() +
                              " was not started because " + open_folder);

    // Once only the user may write to the folder, the development build runs again.
    fs::permissions(source_build.parent_path(), fs::perms(0755));
    EXPECT_EQ(fs::weakly_canonical(find_bridge_executable(search)->path), fs::weakly_canonical(source_build));

    // The variable names a program the user chose: it is not second-guessed.
    fs::permissions(source_build, fs::perms(0777));
    search.override_path = source_build.string();
    skipped.clear();
    EXPECT_EQ(find_bridge_executable(search)->path, source_build);
    EXPECT_TRUE(skipped.empty());
}

// Every folder and link on the way to a development Bridge counts, not only the file and its
// own folder: another user who owns or may change any of them can point the path at a file
// of their own. Links the user or root made are followed, and a sticky folder such as /tmp
// protects what the user or root owns inside it.
TEST_F(BridgeExecutableSearch, EveryEntryOnTheWayMustBeTheUsersOrRoots) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making entries of another user needs root";
    }
    constexpr std::uint32_t NOBODY = 65534;
    const std::string name = BRIDGE_EXECUTABLE_NAME;
    const fs::path bin = "s/corvane-cli/src/Corvane.Bridge/bin";
    // What the candidate path leads to: the user's own build in a folder of its own.
    const fs::path build = bin / "Release/net8.0/build-1" / name;
    const fs::path publish = bin / "Release/net8.0/publish";
    struct Case {
        const char* what;
        std::function<void(const fs::path& root)> arrange;
        // The folder or link, below the root, that the reason names; none when the build runs.
        std::optional<fs::path> named;
        std::string reason;
    };
    const auto own_link = [&](const fs::path& root) {
        fs::create_directory_symlink("build-1", root / publish);
    };
    const auto chmod = [](const fs::path& path, unsigned mode) { fs::permissions(path, fs::perms(mode)); };
    const Case cases[] = {
        {"a link of the user's to the user's build", own_link, std::nullopt, ""},
        {"a link of another user's to the user's build",
         [&](const fs::path& root) {
             own_link(root);
             ASSERT_EQ(::lchown((root / publish).c_str(), NOBODY, NOBODY), 0);
         },
         publish, "the link {} on its path: it belongs to another user (id 65534)"},
        {"a folder of another user's on the way",
         [&](const fs::path& root) {
             own_link(root);
             ASSERT_EQ(::chown((root / bin / "Release/net8.0").c_str(), NOBODY, NOBODY), 0);
         },
         bin / "Release/net8.0", "the folder {} on its path: it belongs to another user (id 65534)"},
        {"the user's folders below one others may write",
         [&](const fs::path& root) {
             own_link(root);
             chmod(root / bin, 0777);
         },
         bin, "the folder {} on its path: other users may write to it"},
        {"the user's folders below one its group may write",
         [&](const fs::path& root) {
             own_link(root);
             chmod(root / "s", 0775);
         },
         fs::path("s"), "the folder {} on its path: its group may write to it"},
        {"the user's folders below a sticky folder others may write",
         [&](const fs::path& root) {
             own_link(root);
             chmod(root / bin, 01777);
         },
         std::nullopt, ""},
        {"a sticky folder others may write, of another user's",
         [&](const fs::path& root) {
             own_link(root);
             chmod(root / bin, 01777);
             ASSERT_EQ(::chown((root / bin).c_str(), NOBODY, NOBODY), 0);
         },
         bin, "the folder {} on its path: it belongs to another user (id 65534)"},
        {"a link that leads through a folder others may write",
         [&](const fs::path& root) {
             fs::create_directories(root / "open");
             chmod(root / "open", 0777);
             fs::create_directory_symlink("../../../../../../../open/../" / bin / "Release/net8.0/build-1",
                                          root / publish);
         },
         fs::path("open"), "the folder {} on its path: other users may write to it"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "s/corvane-cli");
        fs::remove_all(root / "open");
        skipped.clear();
        const fs::path made = make_file(build);
        c.arrange(root);
        const fs::path candidate = search.source_dir / "../../.." / publish.lexically_relative("s") / name;
        auto found = find_bridge_executable(search);
        if (!c.named) {
            EXPECT_TRUE(found && fs::weakly_canonical(found->path) == fs::weakly_canonical(made))
                << (skipped.empty() ? "" : skipped[0]);
            EXPECT_TRUE(skipped.empty());
            continue;
        }
        EXPECT_FALSE(found) << "ran " << found->path.string();
        std::string reason = c.reason;
        reason.replace(reason.find("{}"), 2, (root / *c.named).string());
        EXPECT_EQ(skipped, std::vector<std::string>{"Norv: the Bridge executable " +
                                                    candidate.lexically_normal().string() +
                                                    " was not started because " + reason});
    }
}

} // namespace
} // namespace norv
