// A block of jobs split into one share per worker so that the jobs of one
// key fall in one share, each share in the jobs' order, and the shares about
// even. Jobs without a key are in none. Its buffers are kept from block to
// block, so a split allocates nothing once they have grown.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "operations/OrderedWork.h"

class TKeyedShares {
public:
    explicit TKeyedShares(std::size_t shares) : shares_(shares) {}

    // keyOf(i) for each job i below count: its optional<TWorkKey>.
    template <typename TKeyOf>
    void Split(std::size_t count, TKeyOf&& keyOf) {
        keyed_.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (const std::optional<TWorkKey> key = keyOf(i)) keyed_.emplace_back(*key, static_cast<std::uint32_t>(i));
        std::sort(keyed_.begin(), keyed_.end());
        shareOf_.assign(count, NoShare);
        load_.assign(shares_.size(), 0);
        for (std::size_t from = 0; from < keyed_.size();) {
            std::size_t to = from + 1;
            while (to < keyed_.size() && keyed_[to].first == keyed_[from].first) ++to;
            const auto least = static_cast<std::uint32_t>(std::min_element(load_.begin(), load_.end()) - load_.begin());
            load_[least] += to - from;
            for (; from < to; ++from) shareOf_[keyed_[from].second] = least;
        }
        for (auto& share : shares_) share.clear();
        for (std::size_t i = 0; i < count; ++i)
            if (shareOf_[i] != NoShare) shares_[shareOf_[i]].push_back(static_cast<std::uint32_t>(i));
    }

    std::size_t Count() const { return shares_.size(); }
    const std::vector<std::uint32_t>& Share(std::size_t share) const { return shares_[share]; }

private:
    static constexpr std::uint32_t NoShare = ~std::uint32_t{0};
    std::vector<std::vector<std::uint32_t>> shares_;
    std::vector<std::pair<TWorkKey, std::uint32_t>> keyed_;
    std::vector<std::uint32_t> shareOf_;
    std::vector<std::size_t> load_;  // jobs in each share so far
};
