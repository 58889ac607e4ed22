// Sorting ranges by their first address and merging a sorted run into disjoint ranges: shared by
// the merged set and the lists in force. A least-significant-digit radix sort (three passes of
// 11, 11 and 10 bits) keeps a million-range build to a few milliseconds; an input nearly in order
// (most published lists are) is put in order by insertion instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "lists/range_set.h"

namespace vantorel::lists_detail {

// Sorts `items` (anything with a `first` member) by `first`, stable; `scratch` is resized and used.
template <typename T>
void SortByFirst(std::vector<T>& items, std::vector<T>& scratch) {
    const std::size_t n = items.size();
    // Nearly in order, as published lists are: insertion, while it moves few items.
    std::size_t moves = 0;
    const std::size_t budget = n / 2 + 64;
    for (std::size_t i = 1; i < n && moves <= budget; ++i) {
        if (items[i - 1].first <= items[i].first) continue;
        const T item = items[i];
        std::size_t j = i;
        for (; j > 0 && items[j - 1].first > item.first; --j) items[j] = items[j - 1];
        items[j] = item;
        moves += i - j;
    }
    if (moves <= budget) return;
    constexpr int kShift[3] = {0, 11, 22};
    constexpr std::uint32_t kMask[3] = {0x7FF, 0x7FF, 0x3FF};
    std::vector<std::uint32_t> counts(3 * 2048, 0);
    for (const T& item : items)
        for (int pass = 0; pass < 3; ++pass) ++counts[pass * 2048 + ((item.first >> kShift[pass]) & kMask[pass])];
    scratch.resize(n);
    T* from = items.data();
    T* to = scratch.data();
    for (int pass = 0; pass < 3; ++pass) {
        std::uint32_t* count = counts.data() + pass * 2048;
        // A pass whose digit is the same for every item would move nothing.
        bool single = false;
        for (std::uint32_t b = 0; b <= kMask[pass]; ++b)
            if (count[b] != 0) {
                single = count[b] == n;
                break;
            }
        if (single) continue;
        std::uint32_t total = 0;
        for (std::uint32_t b = 0; b <= kMask[pass]; ++b) {
            const std::uint32_t c = count[b];
            count[b] = total;
            total += c;
        }
        for (std::size_t i = 0; i < n; ++i) to[count[(from[i].first >> kShift[pass]) & kMask[pass]]++] = from[i];
        T* swap = from;
        from = to;
        to = swap;
    }
    if (from != items.data()) items.swap(scratch);
}

// Calls onMerged(first, last) for each range of the union of `sorted` (ascending by first;
// overlapping and adjacent ranges fine), in order: disjoint, non-adjacent ranges.
template <typename T, typename OnMerged>
void MergeSorted(const T* sorted, std::size_t n, OnMerged&& onMerged) {
    if (n == 0) return;
    std::uint32_t first = sorted[0].first, last = sorted[0].last;
    for (std::size_t i = 1; i < n; ++i) {
        const T& r = sorted[i];
        // Overlapping or adjacent (last + 1 == r.first); last == 2^32-1 covers everything after it.
        if (last == 0xFFFFFFFFu || r.first <= last + 1) {
            if (r.last > last) last = r.last;
        } else {
            onMerged(first, last);
            first = r.first;
            last = r.last;
        }
    }
    onMerged(first, last);
}

}  // namespace vantorel::lists_detail
