/*
 * Exercises PosixProcessSpawner against real programs. Each test fills SpawnOptions with a
 * program, its arguments, a full environment, an optional output file and, in one test, a
 * ProgramFile opened beforehand. It then spawns and inspects the ChildProcess through wait,
 * try_wait, kill and describe. The fixture gives each run a scratch folder named after the test
 * process's pid and removes it afterwards. Results are judged from outside: the exit description,
 * the output file the child appended to, the child's /proc status, and the error text of failed
 * spawns.
 */
#include "platform/linux/posix_process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace norv {
namespace {

namespace fs = std::filesystem;

// Returns the file's whole contents as one string, so a child's full output can be checked with a
// single equality.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class PosixProcess : public ::testing::Test {
protected:
    void SetUp() override {
        // Adding the pid to the folder name keeps test processes that run at the same time from
        // sharing one folder.
        dir = fs::temp_directory_path() / ("norv-process-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the script under /bin/sh -c. A failed spawn is recorded as a non-fatal failure and
    // yields nullptr, so each caller must assert on the pointer it gets back.
    std::unique_ptr<ChildProcess> run_shell(const std::string& script, std::string output_path = "") {
        SpawnOptions options;
        options.program = "/bin/sh";
        options.args = {"-c", script};
        // The environment is given whole, so PATH is needed here for the scripts to find sleep and
        // other commands.
        options.environment = {{"PATH", "/usr/bin:/bin"}};
        options.output_path = std::move(output_path);
        auto child = spawner.spawn(options);
        EXPECT_TRUE(child) << (child ? "" : child.error());
        return child ? std::move(*child) : nullptr;
    }

    PosixProcessSpawner spawner;
    fs::path dir;
};

TEST_F(PosixProcess, ReportsHowTheChildEnded) {
    struct Case {
        const char* script;
        std::string described;
    };
    // "kill $$" makes the shell signal itself, so the last two cases end by signal, described as
    // numbers 9 and 15.
    const Case cases[] = {
        {"exit 0", "exit code: 0"},
        {"exit 3", "exit code: 3"},
        {"kill -KILL $$", "signal: 9"},
        {"kill -TERM $$", "signal: 15"},
    };
    for (const auto& c : cases) {
        auto child = run_shell(c.script);
        ASSERT_TRUE(child);
        auto status = child->wait();
        ASSERT_TRUE(status) << c.script;
        EXPECT_EQ(status->describe(), c.described) << c.script;
        // Once reaped, the status stays available without blocking.
        ASSERT_TRUE(child->try_wait());
        EXPECT_EQ(child->try_wait()->describe(), c.described);
    }
}

TEST_F(PosixProcess, KillEndsARunningChild) {
    // exec replaces the shell with sleep, so the child's pid is sleep's own pid and kill reaches
    // that program directly.
    auto child = run_shell("exec sleep 30");
    ASSERT_TRUE(child);
    // While the child is still running, try_wait returns nothing.
    EXPECT_FALSE(child->try_wait());
    ASSERT_TRUE(child->kill());
    auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->describe(), "signal: 9");
    // The pid may belong to someone else now; it must not be signalled again.
    EXPECT_FALSE(child->kill());
    // Signal 0 only checks that the pid exists; a non-zero result shows the reaped pid is gone.
    EXPECT_NE(::kill(child->pid(), 0), 0);
}

TEST_F(PosixProcess, AppendsBothOutputStreamsToTheFile) {
    const auto log = dir / "child.log";
    // The existing line shows that the output file is appended to and not truncated.
    std::ofstream(log) << "earlier line\n";
    auto child = run_shell("echo to stdout; echo to stderr >&2", log.string());
    ASSERT_TRUE(child);
    ASSERT_TRUE(child->wait());
    // stdout and stderr both go to the same file, in the order the child wrote them.
    EXPECT_EQ(read_file(log), "earlier line\nto stdout\nto stderr\n");
}

TEST_F(PosixProcess, GivesTheEnvironmentWholeAndNoBlockedSignals) {
    const auto log = dir / "env.log";
    SpawnOptions options;
    options.program = "/usr/bin/env";
    // EMPTY is still exported with an empty value. Only these two variables appear in the output,
    // so nothing from the test's own environment is passed on.
    options.environment = {{"ONLY_THIS", "value with spaces"}, {"EMPTY", ""}};
    options.output_path = log.string();
    // The runtime's threads block every signal; the child must not inherit that.
    std::thread spawning([&] {
        sigset_t all;
        sigfillset(&all);
        // Every signal is blocked in the spawning thread before the spawn, so a child that
        // inherited the mask would show it in /proc.
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        auto child = spawner.spawn(options);
        ASSERT_TRUE(child);
        ASSERT_TRUE((*child)->wait());

        // The copy keeps the same output file, so grep's line is appended after env's output.
        SpawnOptions mask = options;
        mask.program = "/bin/grep";
        mask.args = {"SigBlk", "/proc/self/status"};
        auto grep = spawner.spawn(mask);
        ASSERT_TRUE(grep);
        ASSERT_TRUE((*grep)->wait());
    });
    spawning.join();
    // A SigBlk mask of all zeros means no signal is blocked in the spawned process.
    EXPECT_EQ(read_file(log), "EMPTY=\nONLY_THIS=value with spaces\nSigBlk:\t0000000000000000\n");
}

TEST_F(PosixProcess, AChildOutlivesTheThreadThatAskedForItButNotTheSpawner) {
    // The parent-death signal follows the thread that forked; callers' threads come and go.
    std::unique_ptr<ChildProcess> child;
    // The calling thread ends as soon as the spawn returns, so a child tied to that thread would
    // die with it.
    std::thread caller([&] { child = run_shell("exec sleep 30"); });
    caller.join();
    ASSERT_TRUE(child);
    // The pause gives a parent-death signal time to arrive before checking that the child is still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(child->try_wait()) << "the child died with the calling thread";
    (void)child->kill();
    (void)child->wait();

    // A spawner that goes away takes its children along, as the process's death would.
    std::unique_ptr<ChildProcess> orphan;
    {
        // The spawner is destroyed at the end of this block, while its child is still running.
        PosixProcessSpawner short_lived;
        SpawnOptions options;
        options.program = "/bin/sleep";
        options.args = {"30"};
        auto spawned = short_lived.spawn(options);
        ASSERT_TRUE(spawned) << spawned.error();
        orphan = std::move(*spawned);
    }
    // Destroying the spawner killed the child with signal 9.
    auto status = orphan->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->describe(), "signal: 9");
}

TEST_F(PosixProcess, SpawnFailuresCarryTheSystemsText) {
    // A missing path gives the system's "no such file" text, and a directory given as the program
    // gives "Permission denied".
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "missing").string(), "No such file or directory"},
        {dir.string(), "Permission denied"},
    };
    for (const auto& [program, text] : cases) {
        SpawnOptions options;
        options.program = program;
        auto child = spawner.spawn(options);
        ASSERT_FALSE(child) << program;
        EXPECT_EQ(child.error(), text);
    }
    SpawnOptions unwritable;
    unwritable.program = "/bin/true";
    // The output file's folder does not exist, so opening the file fails and the spawn is refused;
    // the error only has to contain the system's text.
    unwritable.output_path = (dir / "no-such-folder" / "x.log").string();
    auto child = spawner.spawn(unwritable);
    ASSERT_FALSE(child);
    EXPECT_NE(child.error().find("No such file or directory"), std::string::npos);
}

// A program file opened before its start is what runs, binary or script, whatever happens to
// its path in between; the script's interpreter reads it through its handle.
TEST_F(PosixProcess, StartsTheOpenedProgramFileNotWhatIsAtItsPathLater) {
    const fs::path program = dir / "program";
    // Removing the file first means the rewrite creates a new file, so an already opened
    // ProgramFile still refers to the old one.
    const auto write = [&](const std::string& text, unsigned mode) {
        fs::remove(program);
        std::ofstream(program) << text;
        fs::permissions(program, fs::perms(mode));
    };
    const auto put_binary = [&] {
        fs::remove(program);
        // The binary is a copy of the shell, so it runs the -c argument and prints "checked".
        fs::copy_file("/bin/sh", program);
        fs::permissions(program, fs::perms(0755));
    };
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> afterwards;
        // The output, or the spawn's error.
        std::string outcome;
        bool spawns = true;
    };
    const Case cases[] = {
        {"a binary, then replaced", put_binary, [&] { write("#!/bin/sh\necho swapped\n", 0755); },
         "checked\n"},
        {"a script, then replaced", [&] { write("#!/bin/sh\necho checked\n", 0755); },
         [&] { write("#!/bin/sh\necho swapped\n", 0755); }, "checked\n"},
        {"a script, then removed", [&] { write("#!/bin/sh\necho checked\n", 0755); },
         [&] { fs::remove(program); }, "checked\n"},
        {"a file no one may run", [&] { write("#!/bin/sh\necho checked\n", 0644); }, [] {},
         "Permission denied", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // The file is opened before afterwards() changes or removes what sits at the path.
        auto opened = ProgramFile::open(program);
        ASSERT_TRUE(opened) << opened.error();
        c.afterwards();
        const fs::path output = dir / "output";
        fs::remove(output);
        SpawnOptions options;
        options.program = program.string();
        options.program_file = *opened;
        // The binary is a shell; the scripts ignore the arguments.
        options.args = {"-c", "echo checked"};
        options.output_path = output.string();
        auto child = spawner.spawn(options);
        // A file without execute permission opens, but the spawn fails with "Permission denied"
        // and no output is checked.
        if (!c.spawns) {
            ASSERT_FALSE(child);
            EXPECT_EQ(child.error(), c.outcome);
            continue;
        }
        ASSERT_TRUE(child) << child.error();
        auto status = (*child)->wait();
        ASSERT_TRUE(status);
        EXPECT_EQ(status->describe(), "exit code: 0");
        EXPECT_EQ(read_file(output), c.outcome);
    }
    // A link at the path itself is refused.
    fs::create_symlink("/bin/sh", dir / "link");
    // Opening a path that is itself a symbolic link fails with the system's "too many levels of
    // symbolic links" text.
    auto link = ProgramFile::open(dir / "link");
    ASSERT_FALSE(link);
    EXPECT_EQ(link.error(), "Too many levels of symbolic links");
}

} // namespace
} // namespace norv
