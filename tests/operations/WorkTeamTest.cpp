// The team's phases and the split of a block of jobs into the workers' shares.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <vector>

#include "operations/KeyedShares.h"
#include "operations/WorkTeam.h"

// Each phase runs every worker's share once, and what one share raises comes
// up from Wait once, after the other shares ran; the next phase runs afresh.
TEST(WorkTeamTest, EachPhaseRunsEveryShareOnceAndRaisesWhatOneRaised) {
    TWorkTeam team(4);
    ASSERT_EQ(team.Size(), 4u);
    std::vector<std::atomic<int>> runs(4);
    for (int phase = 0; phase < 3; ++phase) {
        team.Start([&](std::size_t worker) {
            ++runs[worker];
            if (phase == 1 && worker == 2) throw std::runtime_error("share 2 failed");
        });
        if (phase == 1)
            EXPECT_THROW(team.Wait(), std::runtime_error);
        else
            EXPECT_NO_THROW(team.Wait());
        for (const auto& count : runs) EXPECT_EQ(count, phase + 1);
    }
    EXPECT_EQ(TWorkTeam(100).Size(), TOrderedWork::MaxWorkers);
}

// Jobs of one key share a share in their order, whatever order their keys
// sort in; jobs without a key are in none; distinct keys spread evenly.
TEST(WorkTeamTest, ASplitKeepsAKeysJobsInOneShareInOrder) {
    const TWorkKey a{1, 30}, b{1, 20}, c{2, 10};
    const std::vector<std::optional<TWorkKey>> keys = {a, b, std::nullopt, a, c, b, a, std::nullopt, c};
    TKeyedShares shares(3);
    shares.Split(keys.size(), [&](std::size_t i) { return keys[i]; });
    std::vector<int> shareOf(keys.size(), -1);
    for (std::size_t s = 0; s < shares.Count(); ++s) {
        const std::vector<std::uint32_t>& share = shares.Share(s);
        EXPECT_TRUE(std::is_sorted(share.begin(), share.end())) << s;
        for (const std::uint32_t job : share) shareOf[job] = static_cast<int>(s);
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i]) {
            EXPECT_EQ(shareOf[i], -1) << i;
            continue;
        }
        for (std::size_t j = 0; j < i; ++j)
            if (keys[j] == keys[i]) {
                EXPECT_EQ(shareOf[j], shareOf[i]) << j << " and " << i;
            }
    }
    EXPECT_NE(shareOf[0], shareOf[1]);
    EXPECT_NE(shareOf[0], shareOf[4]);
    EXPECT_NE(shareOf[1], shareOf[4]);

    // A block after it is split on its own.
    shares.Split(2, [&](std::size_t) { return std::optional<TWorkKey>(a); });
    std::size_t inShares = 0;
    for (std::size_t s = 0; s < shares.Count(); ++s) inShares += shares.Share(s).size();
    EXPECT_EQ(inShares, 2u);
}
