// What the range lists enforce together: every enabled list in the lists folder merged into one
// set, less the allow-list. The sweep asks Contains for every row (hot); only for an address it
// holds does it ask Find which list and which range label hold it (cold).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lists/list_file.h"
#include "lists/range_set.h"
#include "platform/file_system.h"

namespace vantorel {

inline constexpr const char* kListsFolderName = "lists";
inline constexpr const char* kAllowListName = "allow.txt";

// Which list holds an address, and the label of its range (empty when the list gives none).
struct ListHit {
    std::string_view list;
    std::string_view label;
};

// What reading one file gave: shown in the "Lists" view and written to standard output.
struct ListReport {
    std::string name;            // the file's name in the lists folder ("level1.gz"), or "allow.txt"
    bool enabled = true;         // a disabled list is reported, not read
    bool read = false;           // false: `problem` says why it could not be read
    ListFormat format = ListFormat::Unknown;
    bool compressed = false;
    std::size_t ranges = 0;      // ranges read from it
    std::uint64_t addresses = 0; // addresses its own ranges cover (merged within the file)
    std::size_t linesNotUnderstood = 0;
    std::string problem;
};

class ListSet {
public:
    ListSet() = default;

    // Builds the set from named parsed lists and the allow-list ranges.
    static std::shared_ptr<const ListSet> Build(std::vector<std::pair<std::string, ParsedList>> lists,
                                                const RangeSet& allowed);

    // Hot: whether any list holds `address` (host order) and the allow-list does not.
    bool Contains(std::uint32_t address) const { return blocked_.Contains(address); }
    // Whether the allow-list holds `address`.
    bool Allowed(std::uint32_t address) const { return allowed_.Contains(address); }
    // Cold: for an address Contains holds, the list and the range label; {} otherwise.
    ListHit Find(std::uint32_t address) const;

    const RangeSet& Blocked() const { return blocked_; }
    const RangeSet& AllowedSet() const { return allowed_; }

    // Bytes of the cold part (names, labels, the ranges by source) on the heap.
    std::size_t ColdBytes() const;

private:
    RangeSet blocked_;
    RangeSet allowed_;
    // Cold part: every source range, ascending by first address, and for each block of kReachBlock
    // of them the largest last address up to its end (reach_) and within it (blockReach_). Find
    // halves to the last range starting at or below the address and walks back while an earlier
    // range may still reach it, a whole block at a time where none of the block's does (a /0 under a
    // million small ranges costs one look a block, not one a range). A range's label is numbered
    // across all lists: list i owns the numbers from labelBase_[i], its own labels and then one for
    // "no label".
    std::vector<std::string> names_;
    std::vector<ParsedList> sources_;  // their labels only (the ranges are in byFirst_)
    std::vector<std::uint32_t> labelBase_;
    std::vector<LabelledRange> byFirst_;
    static constexpr std::size_t kReachBlock = 64;
    std::vector<std::uint32_t> reach_;
    std::vector<std::uint32_t> blockReach_;
};

// Reads every file of `folder` (the lists folder; subfolders and files ending in ".part" are
// skipped; a missing folder holds no lists) and `allowPath`, skipping the files named in
// `disabled`, and builds the set. `reports` gets one report per file in name order, then one for
// the allow-list when it exists. A file that cannot be read is reported and the others still apply.
std::shared_ptr<const ListSet> LoadLists(platform::FileSystem& files, const std::string& folder,
                                         const std::string& allowPath, const std::vector<std::string>& disabled,
                                         std::vector<ListReport>& reports);

}  // namespace vantorel
