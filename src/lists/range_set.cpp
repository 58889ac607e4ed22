// The merged set: built from ranges by sorting and merging them, kept as boundary points.
#include "lists/range_set.h"

#include <utility>

#include "lists/sort_ranges.h"

namespace vantorel {

namespace {
constexpr std::size_t kGroups = 65536;
}

RangeSet RangeSet::FromRanges(std::vector<AddressRange>& ranges) {
    for (AddressRange& r : ranges)
        if (r.first > r.last) std::swap(r.first, r.last);
    std::vector<AddressRange> scratch;
    lists_detail::SortByFirst(ranges, scratch);
    Builder builder(ranges.size());
    lists_detail::MergeSorted(ranges.data(), ranges.size(),
                              [&](std::uint32_t first, std::uint32_t last) { builder.Add(first, last); });
    return builder.Finish();
}

RangeSet RangeSet::FromMergedRanges(const std::vector<AddressRange>& merged) {
    Builder builder(merged.size());
    for (const AddressRange& r : merged) builder.Add(r.first, r.last);
    return builder.Finish();
}

RangeSet::Builder::Builder(std::size_t rangesAtMost) {
    // Reserved, not touched: the pages of points never written are never paid for.
    set_.points_.reserve(rangesAtMost * 2 + kScan);
    set_.index_.assign(kGroups + 1, 0);
}

void RangeSet::Builder::Add(std::uint32_t first, std::uint32_t last) {
    RangeSet& set = set_;
    std::uint32_t* groupCount = set.index_.data() + 1;  // counts per group, turned into starts by Finish
    ++set.ranges_;
    set.addresses_ += std::uint64_t{last} - first + 1;
    set.points_.push_back(static_cast<std::uint16_t>(first));
    ++groupCount[first >> 16];
    if (last != 0xFFFFFFFFu) {
        const std::uint32_t end = last + 1;
        set.points_.push_back(static_cast<std::uint16_t>(end));
        ++groupCount[end >> 16];
    }
}

RangeSet RangeSet::Builder::Finish() {
    RangeSet& set = set_;
    if (set.ranges_ == 0) return RangeSet();
    for (std::size_t g = 1; g <= kGroups; ++g) set.index_[g] += set.index_[g - 1];
    set.points_.resize(set.points_.size() + kScan, 0);
    set.points_.shrink_to_fit();
    return std::move(set);
}

std::size_t RangeSet::size() const { return ranges_; }

std::uint64_t RangeSet::Addresses() const { return addresses_; }

std::vector<AddressRange> RangeSet::Ranges() const {
    std::vector<AddressRange> ranges;
    ranges.reserve(ranges_);
    bool open = false;
    std::uint32_t first = 0;
    for (std::size_t g = 0; g < kGroups && !index_.empty(); ++g) {
        for (std::uint32_t i = index_[g]; i < index_[g + 1]; ++i) {
            const std::uint32_t point = static_cast<std::uint32_t>(g << 16) | points_[i];
            if (!open) first = point;
            else ranges.push_back({first, point - 1});
            open = !open;
        }
    }
    if (open) ranges.push_back({first, 0xFFFFFFFFu});
    return ranges;
}

RangeSet RangeSet::Minus(const RangeSet& other) const {
    if (other.empty() || empty()) return *this;
    const std::vector<AddressRange> mine = Ranges();
    const std::vector<AddressRange> theirs = other.Ranges();
    std::vector<AddressRange> left;
    left.reserve(mine.size());
    std::size_t j = 0;
    for (const AddressRange& r : mine) {
        std::uint64_t from = r.first;  // the part of r not yet handled: [from, r.last]
        while (j < theirs.size() && theirs[j].last < from) ++j;
        std::size_t k = j;
        while (from <= r.last && k < theirs.size() && theirs[k].first <= r.last) {
            if (theirs[k].first > from) left.push_back({static_cast<std::uint32_t>(from), theirs[k].first - 1});
            from = std::uint64_t{theirs[k].last} + 1;
            if (theirs[k].last >= r.last) break;
            ++k;
        }
        if (from <= r.last) left.push_back({static_cast<std::uint32_t>(from), r.last});
    }
    return FromMergedRanges(left);
}

std::size_t RangeSet::MemoryBytes() const {
    return index_.capacity() * sizeof(std::uint32_t) + points_.capacity() * sizeof(std::uint16_t);
}

}  // namespace vantorel
