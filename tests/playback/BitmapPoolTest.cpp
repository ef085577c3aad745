#include <gtest/gtest.h>

#include "playback/BitmapPool.h"

namespace {

/// Takes that many buffers at once and gives them back, a whole round long.
void UseRound(BitmapPool& pool, int iAtOnce) {
    for (int iTaken = 0; iTaken < BitmapPool::kRound; iTaken += iAtOnce) {
        std::vector<std::uint8_t*> buffers;
        for (int i = 0; i < iAtOnce; ++i) buffers.push_back(pool.Take());
        for (auto* buffer : buffers) pool.Return(buffer);
    }
}

TEST(BitmapPool, KeepsWhatSteadyUseNeedsAndLetsACongestionGoAgain) {
    const auto pool = BitmapPool::Make(1000);
    for (int iRound = 0; iRound < 3; ++iRound) UseRound(*pool, 3);
    EXPECT_EQ(pool->Count(), 3);

    UseRound(*pool, 10);
    EXPECT_EQ(pool->Count(), 10);

    // The round under way may still have seen the congestion; the next one has not.
    UseRound(*pool, 2);
    UseRound(*pool, 2);
    EXPECT_EQ(pool->Count(), 2);
}

}  // namespace
