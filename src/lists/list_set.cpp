// The lists in force: every list's ranges sorted together once, merged into the hot set (less the
// allow-list), and kept by first address for the cold question of which list blocked an address.
#include "lists/list_set.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "lists/sort_ranges.h"

namespace vantorel {

namespace {

// Lowers byte by byte; the cast to unsigned char keeps bytes above 127 from reaching std::tolower
// as negative values. Used for the case-blind comparisons of file names below.
std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// The size test comes first so the offset subtraction cannot wrap when `end` is longer than
// `text`.
bool EndsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The addresses a list's own ranges cover; sorts its ranges by first address on the way.
std::uint64_t CoveredAddresses(ParsedList& list) {
    // SortByFirst needs a scratch buffer; it is dropped on return. The list's own ranges are left
    // reordered by first address.
    std::vector<LabelledRange> scratch;
    lists_detail::SortByFirst(list.ranges, scratch);
    std::uint64_t addresses = 0;
    // MergeSorted reports each merged run once, so overlaps are not counted twice: 0-255 and
    // 128-300 give one run 0-300, which is 301 addresses. The 64-bit sum holds the full 2^32
    // space, which 32 bits cannot.
    lists_detail::MergeSorted(list.ranges.data(), list.ranges.size(),
                              [&](std::uint32_t first, std::uint32_t last) { addresses += std::uint64_t{last} - first + 1; });
    return addresses;
}

// Reads one file into `list`, filling the report; false when it cannot be read.
bool ReadOne(platform::FileSystem& files, const std::string& path, ParsedList& list, ListReport& report) {
    // Larger than any list can sensibly be: not read, so a stray file never fills the memory.
    const std::optional<std::uint64_t> size = files.ReadableSize(path);
    // When the size is unknown, the file is still read. The 256 MB bound is the same one
    // ReadListFile applies after unpacking.
    if (size && *size > kMaxUnpackedBytes) {
        report.problem = "it is larger than " + std::to_string(kMaxUnpackedBytes >> 20) + " MB";
        return false;
    }
    std::string bytes;
    if (!files.ReadAll(path, bytes)) {
        report.problem = "it cannot be opened for reading";
        return false;
    }
    // ReadListFile writes its own wording into report.problem, so the report stays unread with
    // that reason.
    if (!ReadListFile(bytes, list, report.problem)) return false;
    report.read = true;
    report.format = list.format;
    report.compressed = list.compressed;
    report.ranges = list.ranges.size();
    report.linesNotUnderstood = list.linesNotUnderstood;
    // This must follow the range count, because it reorders the ranges.
    report.addresses = CoveredAddresses(list);
    return true;
}

}  // namespace

// Each list gets a block of labelEnds.size() + 1 global label numbers: its own labels, then one
// for "no label". With lists of 3 and 2 labels the bases are 0 and 4. List 0's unlabelled ranges
// become 3, list 1's labels become 4-5, and its unlabelled ranges become 6.
std::shared_ptr<const ListSet> ListSet::Build(std::vector<std::pair<std::string, ParsedList>> lists,
                                              const RangeSet& allowed) {
    auto set = std::make_shared<ListSet>();
    std::size_t total = 0;
    std::uint32_t base = 0;
    for (const auto& [name, list] : lists) {
        total += list.ranges.size();
        set->labelBase_.push_back(base);
        base += static_cast<std::uint32_t>(list.labelEnds.size()) + 1;
    }
    // One list's ranges are taken over as they are; several are gathered.
    if (lists.size() == 1) set->byFirst_ = std::move(lists[0].second.ranges);
    else set->byFirst_.reserve(total);
    for (std::size_t i = 0; i < lists.size(); ++i) {
        ParsedList& list = lists[i].second;
        const std::uint32_t first = set->labelBase_[i];
        const std::uint32_t none = first + static_cast<std::uint32_t>(list.labelEnds.size());
        if (lists.size() == 1) {
            for (LabelledRange& r : set->byFirst_) r.label = r.label == kNoLabel ? none : r.label + first;
        } else {
            for (const LabelledRange& r : list.ranges)
                set->byFirst_.push_back({r.first, r.last, r.label == kNoLabel ? none : r.label + first});
        }
        // Only the label texts stay in sources_; the ranges now live in byFirst_ alone.
        list.ranges = {};
        set->names_.push_back(std::move(lists[i].first));
        set->sources_.push_back(std::move(list));
    }
    {
        // Scoped so the scratch buffer is freed before the hot set is built.
        std::vector<LabelledRange> scratch;
        lists_detail::SortByFirst(set->byFirst_, scratch);
    }
    RangeSet::Builder blocked(set->byFirst_.size());
    lists_detail::MergeSorted(set->byFirst_.data(), set->byFirst_.size(),
                              [&](std::uint32_t first, std::uint32_t last) { blocked.Add(first, last); });
    set->blocked_ = blocked.Finish();
    // The allow-list is taken only from the hot set. byFirst_ still holds allowed ranges, but Find
    // tests blocked_ first, so an allowed address names no list.
    if (!allowed.empty()) set->blocked_ = set->blocked_.Minus(allowed);
    set->allowed_ = allowed;
    // For each block of kReachBlock ranges, reach_ holds the largest last address of all ranges up
    // to the block's end. blockReach_ holds the largest within the block alone.
    set->reach_.resize((set->byFirst_.size() + kReachBlock - 1) / kReachBlock);
    set->blockReach_.assign(set->reach_.size(), 0);
    std::uint32_t reach = 0;
    for (std::size_t i = 0; i < set->byFirst_.size(); ++i) {
        reach = std::max(reach, set->byFirst_[i].last);
        set->reach_[i / kReachBlock] = reach;
        set->blockReach_[i / kReachBlock] = std::max(set->blockReach_[i / kReachBlock], set->byFirst_[i].last);
    }
    return set;
}

// Names the covering range with the greatest first address. Candidates are the ranges before the
// upper bound, which all start at or below the address, and they are scanned backwards. Ranges
// after the bound in the same block start above the address, so they can only raise the block
// maxima; the skips stay conservative.
ListHit ListSet::Find(std::uint32_t address) const {
    if (!blocked_.Contains(address)) return {};
    auto after = std::upper_bound(byFirst_.begin(), byFirst_.end(), address,
                                  [](std::uint32_t a, const LabelledRange& r) { return a < r.first; });
    for (std::size_t i = static_cast<std::size_t>(after - byFirst_.begin()); i > 0;) {
        const std::size_t block = (i - 1) / kReachBlock;
        if (reach_[block] < address) break;  // no range up to here reaches the address
        if (blockReach_[block] < address) {  // none of this block's does
            i = block * kReachBlock;
            continue;
        }
        const LabelledRange& r = byFirst_[--i];
        if (r.last < address) continue;
        const std::size_t list =
            static_cast<std::size_t>(std::upper_bound(labelBase_.begin(), labelBase_.end(), r.label) - labelBase_.begin()) - 1;
        return {names_[list], sources_[list].Label(r.label - labelBase_[list])};
    }
    return {};
}

// Counts capacities of the lookup side only; blocked_ and allowed_ are not included.
std::size_t ListSet::ColdBytes() const {
    std::size_t bytes = byFirst_.capacity() * sizeof(LabelledRange) +
                        (reach_.capacity() + blockReach_.capacity()) * sizeof(std::uint32_t) +
                        labelBase_.capacity() * sizeof(std::uint32_t);
    for (const std::string& name : names_) bytes += name.capacity();
    for (const ParsedList& list : sources_)
        bytes += list.labelText.capacity() + list.labelEnds.capacity() * sizeof(std::uint32_t);
    return bytes;
}

// Entries are ordered case-blind, with the exact name breaking ties, so the list order and label
// numbering do not depend on how the folder lists files.
std::shared_ptr<const ListSet> LoadLists(platform::FileSystem& files, const std::string& folder,
                                         const std::string& allowPath, const std::vector<std::string>& disabled,
                                         std::vector<ListReport>& reports) {
    reports.clear();
    std::vector<platform::FolderEntry> entries = files.ListFolder(folder);
    std::sort(entries.begin(), entries.end(), [](const platform::FolderEntry& a, const platform::FolderEntry& b) {
        const std::string la = Lower(a.name), lb = Lower(b.name);
        return la != lb ? la < lb : a.name < b.name;
    });
    std::vector<std::string> off;
    for (const std::string& name : disabled) off.push_back(Lower(name));
    std::string prefix = folder;
    // Paths are joined with a backslash.
    if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';

    std::vector<std::pair<std::string, ParsedList>> lists;
    for (const platform::FolderEntry& entry : entries) {
        const std::string lower = Lower(entry.name);
        // Skipped without a report: folders, names ending ".part", and the allow-list file itself,
        // matched case-blind by full path.
        if (entry.folder || EndsWith(lower, ".part") || Lower(prefix + entry.name) == Lower(allowPath)) continue;
        ListReport report;
        report.name = entry.name;
        if (std::find(off.begin(), off.end(), lower) != off.end()) {
            report.enabled = false;
            reports.push_back(std::move(report));
            continue;
        }
        ParsedList list;
        // A list that fails to read still gets its report, but is left out of the set.
        if (ReadOne(files, prefix + entry.name, list, report)) lists.emplace_back(entry.name, std::move(list));
        reports.push_back(std::move(report));
    }

    RangeSet allowed;
    // The allow-list's labels are dropped. If it cannot be read, nothing is allowed, and its
    // report still carries the problem.
    if (files.FileExists(allowPath)) {
        ListReport report;
        report.name = kAllowListName;
        ParsedList list;
        if (ReadOne(files, allowPath, list, report)) {
            std::vector<AddressRange> ranges;
            ranges.reserve(list.ranges.size());
            for (const LabelledRange& r : list.ranges) ranges.push_back({r.first, r.last});
            allowed = RangeSet::FromRanges(ranges);
        }
        reports.push_back(std::move(report));
    }
    return ListSet::Build(std::move(lists), allowed);
}

}  // namespace vantorel
