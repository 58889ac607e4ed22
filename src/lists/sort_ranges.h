// Sorting ranges by their first address and merging a sorted run into disjoint ranges: shared by
// the merged set and the lists in force. A least-significant-digit radix sort (three passes of
// 11, 11 and 10 bits) keeps a million-range build to a few milliseconds; an input already in order
// (most published lists are) is not moved at all.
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
    bool sorted = true;
    for (std::size_t i = 1; i < n && sorted; ++i) sorted = items[i - 1].first <= items[i].first;
    if (sorted) return;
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

// Appends to `merged` the union of `sorted` (ascending by first, overlapping and adjacent ranges
// fine) as disjoint, non-adjacent ranges.
template <typename T>
void MergeSorted(const T* sorted, std::size_t n, std::vector<AddressRange>& merged) {
    if (n == 0) return;
    std::uint32_t first = sorted[0].first, last = sorted[0].last;
    for (std::size_t i = 1; i < n; ++i) {
        const T& r = sorted[i];
        // Overlapping or adjacent (last + 1 == r.first); last == 2^32-1 covers everything after it.
        if (last == 0xFFFFFFFFu || r.first <= last + 1) {
            if (r.last > last) last = r.last;
        } else {
            merged.push_back({first, last});
            first = r.first;
            last = r.last;
        }
    }
    merged.push_back({first, last});
}

}  // namespace vantorel::lists_detail
