// Reading one range list: p2p text ("label:first-last"), eMule ipfilter .dat
// ("first - last , level , label"; an entry blocks when its level is below 127), or one address or
// CIDR block a line ("a.b.c.d", "a.b.c.d/n" taken as its whole block, or a bare "first-last", with a
// trailing "; comment" or "# comment"), each optionally gzip-compressed. The format is told from the
// content, never from the name: the one most of the first 64 meaningful lines within the first
// 64 KiB are read as; every other line that format cannot read is counted as not understood. Comment
// lines start with "#" or ";" (in p2p and .dat lists also "//").
// Octets are decimal even with leading zeros ("064.094.089.000" is 64.94.89.0). A reversed range
// ("last-first") is read in order. A line that cannot be read is counted, never silently dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/range_set.h"

namespace vantorel {

enum class ListFormat { Unknown, P2p, Dat, Cidr };

// "p2p", "dat", "CIDR", "unknown".
std::string_view FormatName(ListFormat format);

// A range as read from a file, with the label its line gave (an index into ParsedList::labels;
// kNoLabel when the line had none).
inline constexpr std::uint32_t kNoLabel = 0xFFFFFFFFu;
struct LabelledRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t label = kNoLabel;
};

struct ParsedList {
    ListFormat format = ListFormat::Unknown;
    bool compressed = false;
    std::vector<LabelledRange> ranges;
    // Label texts, each ending at the offset in labelEnds (label i is
    // labelText[labelEnds[i-1] .. labelEnds[i]) ); a run of lines with the same label shares one.
    std::string labelText;
    std::vector<std::uint32_t> labelEnds;
    std::size_t linesNotUnderstood = 0;

    std::string_view Label(std::uint32_t index) const;
};

// Reads a whole file's bytes (gzip told by its magic bytes, a UTF-8 byte order mark and CR LF line
// ends accepted). False, with `problem` in words ("it is not a list in a known format", "its
// gzip data is damaged"), when the bytes cannot be read as a list at all; a file of blank and
// comment lines only is a CIDR list with no ranges.
// A gzip file that would unpack to more than `maxUnpackedBytes` is refused ("it unpacks to more than
// ..."). On failure `list` is left untouched.
// The same bound holds for a plain file: the largest published lists are about 40 MB.
inline constexpr std::size_t kMaxUnpackedBytes = std::size_t{256} << 20;
bool ReadListFile(std::string_view bytes, ParsedList& list, std::string& problem,
                  std::size_t maxUnpackedBytes = kMaxUnpackedBytes);

// "N ranges, M lines not understood" for a report.
std::string DescribeList(const ParsedList& list);

}  // namespace vantorel
