/*
 * Tests check_rate_limit directly with hand-made steady_clock instants instead of real time. Each
 * command name keeps its own list of accepted call times in RateLimitState, and a call passes
 * while fewer than ten accepted calls lie in the last second; a refusal names the command.
 */
#include "commands/rate_limiter.hpp"

#include <gtest/gtest.h>

using namespace norv;
using namespace std::chrono_literals;

namespace {
// A fixed start instant 100 s after the clock's epoch, so tests can step forward and back without
// reading the real clock.
const auto T0 = std::chrono::steady_clock::time_point(100s);
}

TEST(RateLimiter, TenCallsInASecondPassAndTheEleventhIsRefusedWithTheCommandsName) {
    RateLimitState state;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(check_rate_limit(state, "get_session", T0 + i * 10ms));
    }
    auto refused = check_rate_limit(state, "get_session", T0 + 500ms);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "rate-limited: max 10 calls/sec for `get_session`");
}

// At T0+999ms all ten calls are still in the window. At T0+1s they are exactly one second old and
// out, so the window excludes an age of one second.
TEST(RateLimiter, AnInstantExactlyOneSecondOldHasLeftTheWindow) {
    RateLimitState state;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(check_rate_limit(state, "sign_out", T0));
    }
    EXPECT_FALSE(check_rate_limit(state, "sign_out", T0 + 999ms));
    EXPECT_TRUE(check_rate_limit(state, "sign_out", T0 + 1s));
}

// Ten get_session calls use up only get_session's limit, and sign_out and start_relay are
// unaffected.
TEST(RateLimiter, LimitsAreSeparatePerCommand) {
    RateLimitState state;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(check_rate_limit(state, "get_session", T0));
        ASSERT_TRUE(check_rate_limit(state, "sign_out", T0));
    }
    EXPECT_FALSE(check_rate_limit(state, "get_session", T0));
    EXPECT_TRUE(check_rate_limit(state, "start_relay", T0));
}

TEST(RateLimiter, RefusalsDoNotPushTheNextAcceptanceBack) {
    RateLimitState state;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(check_rate_limit(state, "complete_relay", T0 + i * 100ms));
    }
    for (int i = 0; i < 50; ++i) {
        ASSERT_FALSE(check_rate_limit(state, "complete_relay", T0 + 900ms + i * 1ms));
    }
    // The first accepted call leaves the window at T0 + 1s, so one call fits then.
    EXPECT_TRUE(check_rate_limit(state, "complete_relay", T0 + 1s));
    // The accept at T0+1s fills the window again, with the calls at 100 to 900 ms plus the new
    // one, so an immediate second call is refused. The list stays at ten or fewer entries because
    // refusals are not stored.
    EXPECT_FALSE(check_rate_limit(state, "complete_relay", T0 + 1s));
    EXPECT_LE(state.calls.get()["complete_relay"].size(), 10u);
}

// Calls stamped 5 s ahead of now are kept rather than treated as stale, so after a backward clock
// step they still count and the eleventh call is refused.
TEST(RateLimiter, InstantsAfterNowFromAClockStepStayInTheWindow) {
    RateLimitState state;
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(check_rate_limit(state, "get_session", T0 + 5s));
    }
    EXPECT_FALSE(check_rate_limit(state, "get_session", T0));
}
