// Runs against the real Secret Service: start under scripts/with-desktop.sh, which gives the
// process a private session bus with an unlocked gnome-keyring.
#include "auth/token_store.hpp"
#include "platform/linux/libsecret_store.hpp"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace norv {
namespace {

// Service name under which every fixture test files its item; SetUp and TearDown clear the "user"
// account under it, so each test starts with no item and leaves none behind.
const char* SERVICE = "health.corvane.norv.test";

class LibsecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The child started by the without-service test has no Secret Service, so the fixture's
        // removal would fail there; fixture tests are skipped in that process instead.
        if (std::getenv("NORV_EXPECT_NO_SECRET_SERVICE")) {
            GTEST_SKIP() << "running as the child without a Secret Service";
        }
        // Removing an item that is not there must still succeed, since the first read in each test
        // relies on starting empty.
        ASSERT_TRUE(store.remove(SERVICE, "user"));
    }
    // The result is ignored: a failed cleanup should not hide the outcome of the test itself.
    void TearDown() override { (void)store.remove(SERVICE, "user"); }
    LibsecretStore store;
};

TEST_F(LibsecretStoreTest, WritesReadsReplacesAndRemovesOneItem) {
    EXPECT_EQ(store.read(SERVICE, "user").value(), std::nullopt);
    ASSERT_TRUE(store.write(SERVICE, "user", "first"));
    // A second write to the same service and account replaces the first item, and text outside
    // ASCII comes back unchanged.
    ASSERT_TRUE(store.write(SERVICE, "user", "second ✓"));
    EXPECT_EQ(store.read(SERVICE, "user").value(), "second ✓");
    EXPECT_EQ(store.read(SERVICE, "other").value(), std::nullopt);
    ASSERT_TRUE(store.remove(SERVICE, "user"));
    EXPECT_EQ(store.read(SERVICE, "user").value(), std::nullopt);
}

TEST_F(LibsecretStoreTest, ASecretOverTheLimitIsRefusedAndTheOldOneKept) {
    ASSERT_TRUE(store.write(SERVICE, "user", "old"));
    // 1,280 units fit; one more unit, or a character outside the basic plane at the end,
    // does not.
    EXPECT_TRUE(store.write(SERVICE, "user", std::string(1280, 'a')));
    // 1,281 single-byte units is one over the limit and is refused.
    EXPECT_FALSE(store.write(SERVICE, "user", std::string(1281, 'a')));
    // 1,279 units followed by a four-byte character also goes over the limit, so that write is
    // refused too.
    EXPECT_FALSE(store.write(SERVICE, "user", std::string(1279, 'a') + "\xF0\x9F\x94\x91"));
    // The refused writes leave the last accepted secret in place.
    EXPECT_EQ(store.read(SERVICE, "user").value(), std::string(1280, 'a'));
}

TEST_F(LibsecretStoreTest, TheTokenRecordRoundTripsThroughTheStore) {
    (void)delete_tokens(&store);
    OAuthTokens tokens{"a", "r", 1900000000, "e@x", "relay", "https://p.example", "pk"};
    ASSERT_TRUE(save_tokens(&store, tokens));
    auto loaded = load_tokens(&store);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded.value(), tokens);

    OAuthTokens too_long = tokens;
    too_long.access_token = std::string(1300, 'x');
    auto refused = save_tokens(&store, too_long);
    ASSERT_FALSE(refused);
    // An access token of 1,300 characters pushes the record past the store's limit, so the save
    // fails as a store error and the earlier record stays loadable.
    EXPECT_TRUE(describe_keychain_error(refused.error()).starts_with("Store failed: "));
    EXPECT_EQ(load_tokens(&store).value(), tokens);

    ASSERT_TRUE(delete_tokens(&store));
    auto gone = load_tokens(&store);
    ASSERT_FALSE(gone);
    // After a delete, loading reports that there are no credentials rather than returning an empty
    // record.
    EXPECT_EQ(describe_keychain_error(gone.error()), "No credentials found");
}

// libsecret keeps one connection per process, so the case without a Secret Service runs in
// a child process whose session bus address leads nowhere.
TEST(LibsecretStoreWithoutService, EveryOperationFailsAndNothingIsWritten) {
    // In the parent, the test reruns this binary, filtered to this test alone, with a bus address
    // that leads nowhere and the marker variable set.
    if (!std::getenv("NORV_EXPECT_NO_SECRET_SERVICE")) {
        std::string filter = "--gtest_filter=LibsecretStoreWithoutService.*";
        char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), nullptr};
        std::vector<std::string> env_texts = {
            "NORV_EXPECT_NO_SECRET_SERVICE=1", "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/norv-bus",
            "HOME=" + std::string(std::getenv("HOME") ? std::getenv("HOME") : "/tmp")};
        std::vector<char*> env;
        for (auto& text : env_texts) {
            env.push_back(text.data());
        }
        env.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, env.data()), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // The child's gtest exits with code zero only when every expectation below has held.
        EXPECT_EQ(WEXITSTATUS(status), 0);
        return;
    }
    LibsecretStore store;
    OAuthTokens tokens{"a", "r", 1, {}, {}, {}, {}};
    auto saved = save_tokens(&store, tokens);
    ASSERT_FALSE(saved);
    EXPECT_TRUE(describe_keychain_error(saved.error()).starts_with("Store failed: "));
    auto loaded = load_tokens(&store);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(describe_keychain_error(loaded.error()), "No credentials found");
    // With no store reachable, deleting fails as well.
    EXPECT_FALSE(delete_tokens(&store));
}

} // namespace
} // namespace norv
