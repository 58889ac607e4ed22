// Address ranges and the merged set the sweep looks them up in.
//
// Addresses here are in host order: 1.2.3.4 is 0x01020304. A range holds both its ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantorel {

struct AddressRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;  // first <= last
    bool operator==(const AddressRange&) const = default;
};

// A set of addresses kept as sorted, disjoint, non-adjacent ranges, built once and then only read.
// The lookup is the hot path of every sweep: it reads a small fixed index and, nearly always, one
// cache line.
//
// Layout: the boundary points of the merged ranges (each range's first address and the address
// after its last, the latter left out at 2^32) in ascending order, each kept as its low 16 bits,
// plus a fixed index of 65,537 entries telling where the points of each high 16 bits begin. An
// address is in the set when an odd number of points lie at or below it: the index entry of its high
// half plus the points of its group at or below its low half. That is 4 bytes per merged range and
// 256 KB fixed, so at most 8 bytes per range from about 64,000 ranges on.
class RangeSet {
public:
    RangeSet() = default;

    // The set of every address in `ranges` (in any order; overlapping, adjacent, repeated ranges
    // are fine; `ranges` is used up as scratch space).
    static RangeSet FromRanges(std::vector<AddressRange>& ranges);
    // The set of `merged`, which is already sorted, disjoint and non-adjacent (as Ranges() gives).
    static RangeSet FromMergedRanges(const std::vector<AddressRange>& merged);

    // Builds a set from merged ranges given one by one (below).
    class Builder;

    // The addresses of this set that are not in `other`.
    RangeSet Minus(const RangeSet& other) const;

    bool Contains(std::uint32_t address) const {
        if (ranges_ == 0) return false;
        const std::uint32_t high = address >> 16;
        const std::uint16_t low = static_cast<std::uint16_t>(address);
        const std::uint32_t begin = index_[high];
        const std::uint16_t* point = points_.data() + begin;
        std::uint32_t count = index_[high + 1] - begin;
        // A large group is halved down to kScan points first (rare below a million ranges).
        std::uint32_t below = 0;
        while (count > kScan) {
            const std::uint32_t half = count / 2;
            const bool right = point[below + half - 1] <= low;
            below += right ? half : 0;
            count = right ? count - half : half;
        }
        // Then kScan points are compared without a branch; those past the group (the next
        // group's, or the padding after the last) are masked off.
        point += below;
        std::uint16_t under = 0;
        for (std::uint16_t i = 0; i < kScan; ++i) under += static_cast<std::uint16_t>((i < count) & (point[i] <= low));
        below += under;
        return ((begin + below) & 1u) != 0;
    }

    // Merged ranges, and the addresses they cover (up to 2^32).
    std::size_t size() const;
    std::uint64_t Addresses() const;
    bool empty() const { return size() == 0; }

    // The merged ranges in order (built on demand; for reports and tests).
    std::vector<AddressRange> Ranges() const;

    // Bytes of the lookup structure on the heap.
    std::size_t MemoryBytes() const;

private:
    static constexpr std::uint32_t kScan = 32;
    std::vector<std::uint32_t> index_;   // 65,537 entries: where the points of each high 16 bits begin
    std::vector<std::uint16_t> points_;  // low 16 bits of each boundary point, ascending, then kScan of padding
    std::uint64_t addresses_ = 0;
    std::size_t ranges_ = 0;
};

// Builds a set from merged ranges given one by one, in ascending order, disjoint and non-adjacent,
// without holding them in a vector first.
class RangeSet::Builder {
public:
    explicit Builder(std::size_t rangesAtMost);
    void Add(std::uint32_t first, std::uint32_t last);
    RangeSet Finish();

private:
    void AddPoint(std::uint32_t point);
    RangeSet set_;
};

}  // namespace vantorel
