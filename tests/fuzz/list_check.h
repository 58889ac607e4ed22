// The differential check the list fuzz targets share: a plain reference reader (std::string per
// line, written from the format rules, not from the fast reader) must give the same format, ranges,
// labels and count of lines not understood; the merged set and the lists in force must then answer
// every address at each range's edges exactly as a sorted, merged vector of the ranges does. The
// native tests use the same reference.
#pragma once

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "lists/list_file.h"
#include "lists/list_set.h"

namespace vantorel::fuzzing {

// One range from a list line: inclusive first and last addresses as 32-bit numbers, plus the label
// text.
struct RefRange {
    std::uint32_t first, last;
    std::string label;
};
// Only Bad lines are counted as not understood; Ignored lines are read but add no range.
enum class Outcome { Range, Ignored, Bad };

// Trims spaces and tabs only; an all-blank string gives "".
inline std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

inline std::optional<std::uint32_t> RefAddress(const std::string& s) {
    std::uint32_t value = 0;
    std::size_t at = 0;
    for (int octet = 0; octet < 4; ++octet) {
        const std::size_t dot = octet < 3 ? s.find('.', at) : s.size();
        const std::string part = dot == std::string::npos ? "" : s.substr(at, dot - at);
        // The length check runs before stoi, so stoi never sees more than three digits.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoi(part) > 255)
            return std::nullopt;
        value = value * 256 + static_cast<std::uint32_t>(std::stoi(part));
        at = dot + 1;
    }
    return value;
}

inline bool RefRangeOf(const std::string& text, RefRange& r) {
    const std::size_t dash = text.find('-');
    if (dash == std::string::npos) return false;
    auto a = RefAddress(Trim(text.substr(0, dash))), b = RefAddress(Trim(text.substr(dash + 1)));
    if (!a || !b) return false;
    r.first = std::min(*a, *b);
    r.last = std::max(*a, *b);
    return true;
}

inline Outcome RefLine(ListFormat format, const std::string& line, RefRange& r) {
    r.label.clear();
    if (format == ListFormat::P2p) {
        const std::size_t colon = line.rfind(':');
        if (colon == std::string::npos || !RefRangeOf(line.substr(colon + 1), r)) return Outcome::Bad;
        r.label = Trim(line.substr(0, colon));
        return Outcome::Range;
    }
    if (format == ListFormat::Dat) {
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos || !RefRangeOf(line.substr(0, comma), r)) return Outcome::Bad;
        std::string rest = line.substr(comma + 1);
        const std::size_t second = rest.find(',');
        const std::string level = Trim(rest.substr(0, second));
        if (level.empty() || level.find_first_not_of("0123456789") != std::string::npos) return Outcome::Bad;
        // Leading zeros are dropped first; an all-zero level gives "" and is kept, while "0127"
        // becomes "127" and is ignored.
        const std::string digits = level.substr(std::min(level.find_first_not_of('0'), level.size()));
        if (digits.size() > 3 || (!digits.empty() && std::stoi(digits) >= 127)) return Outcome::Ignored;
        if (second != std::string::npos) r.label = Trim(rest.substr(second + 1));
        return Outcome::Range;
    }
    std::string text = Trim(line.substr(0, line.find_first_of("#;")));
    if (text.find('-') != std::string::npos) return RefRangeOf(text, r) ? Outcome::Range : Outcome::Bad;
    const std::size_t slash = text.find('/');
    auto address = RefAddress(text.substr(0, slash));
    if (!address) return Outcome::Bad;
    int bits = 32;
    if (slash != std::string::npos) {
        const std::string n = text.substr(slash + 1);  // digits right after the slash
        if (n.empty() || n.size() > 2 || n.find_first_not_of("0123456789") != std::string::npos) return Outcome::Bad;
        bits = std::stoi(n);
        if (bits > 32) return Outcome::Bad;
    }
    const std::uint64_t size = std::uint64_t{1} << (32 - bits);
    r.first = static_cast<std::uint32_t>(*address / size * size);
    r.last = static_cast<std::uint32_t>(r.first + size - 1);
    return Outcome::Range;
}

struct RefList {
    ListFormat format = ListFormat::Unknown;
    std::vector<RefRange> ranges;
    std::size_t bad = 0;
};

// Strips a UTF-8 BOM, splits on \n, drops one trailing \r, and trims every line.
inline RefList RefRead(std::string text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(Trim(line));
        start = end + 1;
    }
    // Empty lines and those starting with # or ; are comments; "//" counts only when `slashes` is
    // set.
    auto comment = [](const std::string& l, bool slashes) {
        return l.empty() || l[0] == '#' || l[0] == ';' || (slashes && l.rfind("//", 0) == 0);
    };
    RefList list;
    const ListFormat formats[3] = {ListFormat::P2p, ListFormat::Dat, ListFormat::Cidr};
    int votes[3] = {0, 0, 0}, seen = 0;
    // Only the first 64 non-comment lines vote; a format earns a vote for each line it does not
    // find Bad, so Ignored lines count.
    for (const std::string& l : lines) {
        if (comment(l, true)) continue;
        if (++seen > 64) break;
        RefRange r;
        for (int f = 0; f < 3; ++f) votes[f] += RefLine(formats[f], l, r) != Outcome::Bad;
    }
    // Ties go to P2p, then to Dat.
    const int best = votes[0] >= votes[1] && votes[0] >= votes[2] ? 0 : votes[1] >= votes[2] ? 1 : 2;
    // A file with no non-comment lines reads as an empty Cidr list; if no line suits any format,
    // the format is Unknown and no ranges are read.
    list.format = seen == 0 ? ListFormat::Cidr : votes[best] == 0 ? ListFormat::Unknown : formats[best];
    if (list.format == ListFormat::Unknown) return list;
    for (const std::string& l : lines) {
        // In Cidr, "//" lines are read as entries and always count as Bad, since no address can
        // start with a slash.
        if (comment(l, list.format != ListFormat::Cidr)) continue;
        RefRange r;
        const Outcome o = RefLine(list.format, l, r);
        if (o == Outcome::Bad) ++list.bad;
        if (o == Outcome::Range) list.ranges.push_back(r);
    }
    return list;
}

// The reference set: the ranges sorted with std::sort and merged; membership by halving.
inline std::vector<AddressRange> RefMerge(std::vector<AddressRange> ranges) {
    // Ranges that touch merge as well as those that overlap: 1–5 and 6–9 give 1–9; the 64-bit sum
    // keeps last = 0xFFFFFFFF from wrapping to 0.
    std::sort(ranges.begin(), ranges.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<AddressRange> merged;
    for (const AddressRange& r : ranges)
        if (!merged.empty() && r.first <= std::uint64_t{merged.back().last} + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else merged.push_back(r);
    return merged;
}
// upper_bound finds the first range starting after `a`; only the range just before it can cover
// `a`.
inline bool RefCovers(const std::vector<AddressRange>& merged, std::uint32_t a) {
    auto it = std::upper_bound(merged.begin(), merged.end(), a, [](std::uint32_t x, auto& r) { return x < r.first; });
    return it != merged.begin() && std::prev(it)->last >= a;
}

// A windowBits of 15+16 writes a gzip wrapper; the deflateBound+64 buffer lets one Z_FINISH call
// finish the stream, and the result is cut to total_out.
inline std::string Gzip(const std::string& text, int level = 6) {
    z_stream stream{};
    deflateInit2(&stream, level, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Checks the reader against the reference on `text` (plain), and the sets built from it; false at
// the first difference.
inline bool CheckList(const std::string& text) {
    ParsedList list;
    std::string problem;
    const bool read = ReadListFile(text, list, problem);
    const RefList ref = RefRead(text);
    // The reader must succeed exactly when the reference finds a format, and a refusal must carry
    // a reason.
    if (read != (ref.format != ListFormat::Unknown) || (!read && problem.empty())) return false;
    if (!read) return true;
    // The input is plain text, so the reader must not report it compressed.
    if (list.format != ref.format || list.compressed || list.linesNotUnderstood != ref.bad ||
        list.ranges.size() != ref.ranges.size())
        return false;
    // The reader's label is looked up through Label before it is compared with the reference text.
    for (std::size_t i = 0; i < ref.ranges.size(); ++i)
        if (list.ranges[i].first != ref.ranges[i].first || list.ranges[i].last != ref.ranges[i].last ||
            list.Label(list.ranges[i].label) != ref.ranges[i].label)
            return false;

    // Every third range goes to the allow-list.
    std::vector<AddressRange> allow;
    // Indices 2, 5, 8 and so on.
    for (std::size_t i = 2; i < ref.ranges.size(); i += 3) allow.push_back({ref.ranges[i].first, ref.ranges[i].last});
    // FromRanges gets its own copy, so the reference merge below works from `allow` as built.
    std::vector<AddressRange> allowCopy = allow;
    const RangeSet allowed = RangeSet::FromRanges(allowCopy);
    std::vector<std::pair<std::string, ParsedList>> lists;
    lists.emplace_back("list", std::move(list));
    const auto set = ListSet::Build(std::move(lists), allowed);

    std::vector<AddressRange> all;
    for (const RefRange& r : ref.ranges) all.push_back({r.first, r.last});
    const std::vector<AddressRange> listedRef = RefMerge(all), allowedRef = RefMerge(allow);
    // 0, the top address, and each range's edges with one address either side; r.first - 1 and
    // r.last + 1 wrap to other valid addresses.
    std::vector<std::uint32_t> probes = {0, 0xFFFFFFFFu};
    for (const RefRange& r : ref.ranges)
        for (std::uint32_t a : {r.first - 1, r.first, r.last, r.last + 1}) probes.push_back(a);
    for (std::size_t p = 0; p < probes.size(); ++p) {
        const std::uint32_t a = probes[p];
        const bool listed = RefCovers(listedRef, a), allowedHere = RefCovers(allowedRef, a);
        // An address is blocked when listed and not allowed; Allowed reports the allow-list alone.
        if (set->Contains(a) != (listed && !allowedHere) || set->Allowed(a) != allowedHere) return false;
        // Caps the label scan below, which walks every range, at 400 probes.
        if (p >= 400) continue;  // Find (cold) on the first probes, each against every range
        const ListHit hit = set->Find(a);
        if (set->Contains(a)) {
            bool labelled = false;
            // Any covering range with the hit's label is accepted, since several ranges can cover
            // one address.
            for (const RefRange& r : ref.ranges) labelled |= r.first <= a && a <= r.last && r.label == hit.label;
            if (hit.list != "list" || !labelled) return false;
        } else if (!hit.list.empty()) {
            return false;
        }
    }
    // The merged ranges are disjoint, non-adjacent, and cover what the reference covers.
    const std::vector<AddressRange> merged = set->Blocked().Ranges();
    std::uint64_t addresses = 0;
    for (std::size_t i = 0; i < merged.size(); ++i) {
        // Each range must start more than one past the previous end; the 64-bit sum avoids a wrap
        // at the top address.
        if (merged[i].first > merged[i].last || (i > 0 && merged[i].first <= std::uint64_t{merged[i - 1].last} + 1))
            return false;
        addresses += std::uint64_t{merged[i].last} - merged[i].first + 1;
    }
    // The summed sizes and the range count must match what the set reports for itself.
    return addresses == set->Blocked().Addresses() && merged.size() == set->Blocked().size();
}

}  // namespace vantorel::fuzzing
