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
class RangeSet {
public:
    RangeSet() = default;

    // The set of every address in `ranges` (in any order; overlapping, adjacent, repeated ranges
    // are fine; `ranges` is used up as scratch space).
    static RangeSet FromRanges(std::vector<AddressRange>& ranges);

    // The addresses of this set that are not in `other`.
    RangeSet Minus(const RangeSet& other) const;

    bool Contains(std::uint32_t address) const;

    // Merged ranges, and the addresses they cover (up to 2^32).
    std::size_t size() const;
    std::uint64_t Addresses() const;
    bool empty() const { return size() == 0; }

    // The merged ranges in order (built on demand; for reports and tests).
    std::vector<AddressRange> Ranges() const;

    // Bytes of the lookup structure on the heap.
    std::size_t MemoryBytes() const;

private:
    // Implementation chooses the layout.
    std::vector<std::uint32_t> index_;   // (illustrative) per high 16 bits: first boundary
    std::vector<std::uint16_t> points_;  // (illustrative) low 16 bits of each boundary
    std::uint64_t addresses_ = 0;
    std::size_t ranges_ = 0;
};

}  // namespace vantorel
