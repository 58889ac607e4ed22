// The merged set: built from ranges by sorting and merging them, kept as boundary points.
#include "lists/range_set.h"

#include <algorithm>
#include <utility>

#include "lists/sort_ranges.h"

namespace vantorel {

namespace {
// One group per value of the high 16 bits, so the index ends with kGroups + 1 entries, and the
// last of them holds the total number of points.
constexpr std::size_t kGroups = 65536;
}

RangeSet RangeSet::FromRanges(std::vector<AddressRange>& ranges) {
    // Reversed ranges are flipped here so the sort and the merge can rely on first <= last.
    for (AddressRange& r : ranges)
        if (r.first > r.last) std::swap(r.first, r.last);
    std::vector<AddressRange> scratch;
    lists_detail::SortByFirst(ranges, scratch);
    // The merged run has at most as many ranges as the input, so the input count bounds the
    // reserve.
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
    set_.index_.reserve(kGroups + 1);
}

void RangeSet::Builder::AddPoint(std::uint32_t point) {
    // The groups up to this point's start where the points so far end: each entry written once.
    const std::uint32_t group = point >> 16;
    while (set_.index_.size() <= group) set_.index_.push_back(static_cast<std::uint32_t>(set_.points_.size()));
    set_.points_.push_back(static_cast<std::uint16_t>(point));
}

void RangeSet::Builder::Add(std::uint32_t first, std::uint32_t last) {
    ++set_.ranges_;
    set_.addresses_ += std::uint64_t{last} - first + 1;
    AddPoint(first);
    // A range ending at 0xFFFFFFFF has no address after it. Its start is then the last point, and
    // the odd count keeps it open to the top.
    if (last != 0xFFFFFFFFu) AddPoint(last + 1);
}

RangeSet RangeSet::Builder::Finish() {
    // An empty set keeps empty vectors. Contains tests ranges_ before touching them, and Ranges
    // does the same.
    if (set_.ranges_ == 0) return RangeSet();
    while (set_.index_.size() <= kGroups) set_.index_.push_back(static_cast<std::uint32_t>(set_.points_.size()));
    // kScan zero points of padding let Contains read kScan points from any group start without
    // leaving the vector. The count mask discards them.
    set_.points_.resize(set_.points_.size() + kScan, 0);
    set_.points_.shrink_to_fit();
    return std::move(set_);
}

std::size_t RangeSet::size() const { return ranges_; }

std::uint64_t RangeSet::Addresses() const { return addresses_; }

std::vector<AddressRange> RangeSet::Ranges() const {
    std::vector<AddressRange> ranges;
    ranges.reserve(ranges_);
    bool open = false;
    std::uint32_t first = 0;
    // index_[kGroups] is the total number of points.
    const std::uint32_t points = ranges_ == 0 ? 0 : index_[kGroups];
    for (std::uint32_t i = 0, group = 0; i < points; ++i) {
        // The group of point i: past any empty groups by halving.
        if (index_[group + 1] <= i)
            group = static_cast<std::uint32_t>(std::upper_bound(index_.begin() + group + 1, index_.end(), i) -
                                               index_.begin()) - 1;
        const std::uint32_t point = group << 16 | points_[i];
        // Points alternate: an even position opens a range, and an odd one closes it at the
        // address before that point.
        if (!open) first = point;
        else ranges.push_back({first, point - 1});
        open = !open;
    }
    // A final unpaired start means the last range runs to 2^32-1.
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
        // Held in 64 bits so that last + 1 can reach 2^32 without wrapping to 0.
        std::uint64_t from = r.first;  // the part of r not yet handled: [from, r.last]
        while (j < theirs.size() && theirs[j].last < from) ++j;
        std::size_t k = j;
        while (from <= r.last && k < theirs.size() && theirs[k].first <= r.last) {
            if (theirs[k].first > from) left.push_back({static_cast<std::uint32_t>(from), theirs[k].first - 1});
            from = std::uint64_t{theirs[k].last} + 1;
            // For example, take r = [10, 50] with other ranges [20, 30] and [40, 60]. This pushes
            // [10, 19], sets from to 31, pushes [31, 39], sets from to 61 and breaks, leaving
            // nothing.
            if (theirs[k].last >= r.last) break;
            ++k;
        }
        if (from <= r.last) left.push_back({static_cast<std::uint32_t>(from), r.last});
    }
    // The pieces ascend and are separated by removed ranges or by the gaps of this set, so they
    // meet FromMergedRanges' precondition.
    return FromMergedRanges(left);
}

std::size_t RangeSet::MemoryBytes() const {
    // Capacity, not size, is counted. Finish shrinks points_ to fit, but the index keeps its full
    // reserve.
    return index_.capacity() * sizeof(std::uint32_t) + points_.capacity() * sizeof(std::uint16_t);
}

}  // namespace vantorel
