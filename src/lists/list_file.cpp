// Reading one range list: unpacking gzip with zlib, telling the format from the first meaningful
// lines, then one pass over the lines with a hand-written reader (no copies of lines, no regular
// expressions), so a list of a million ranges reads in tens of milliseconds.
#include "lists/list_file.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

namespace vantorel {

namespace {

// The format is told from the first meaningful lines among the first bytes of the text.
constexpr std::size_t kDetectLines = 64;
constexpr std::size_t kDetectBytes = 64 << 10;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

const char* SkipBlanks(const char* p, const char* end) {
    while (p < end && IsBlank(*p)) ++p;
    return p;
}
const char* TrimEnd(const char* begin, const char* end) {
    while (end > begin && IsBlank(end[-1])) --end;
    return end;
}

// a.b.c.d, each octet one to three decimal digits (leading zeros are decimal) up to 255. Returns
// the position after it, or nullptr.
const char* ReadAddressSlowly(const char* p, const char* end, std::uint32_t& address) {
    std::uint32_t value = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet != 0) {
            if (p == end || *p != '.') return nullptr;
            ++p;
        }
        std::uint32_t v = 0;
        const char* start = p;
        while (p < end && IsDigit(*p) && p - start < 3) v = v * 10 + static_cast<std::uint32_t>(*p++ - '0');
        if (p == start || v > 255 || (p < end && IsDigit(*p))) return nullptr;
        value = value << 8 | v;
    }
    address = value;
    return p;
}

// The same where at least 16 bytes of the text remain after `p` (up to `limit`, the end of the
// whole text), so no octet needs a bounds check; an answer that reaches past `end`, or a refusal,
// is settled by the careful reading above.
inline const char* ReadAddress(const char* p, const char* end, const char* limit, std::uint32_t& address) {
    if (limit - p >= 16) {
        const char* q = p;
        std::uint32_t value = 0;
        bool ok = true;
        for (int octet = 0; octet < 4 && ok; ++octet) {
            if (octet != 0) {
                ok = *q == '.';
                ++q;
            }
            std::uint32_t v = static_cast<unsigned char>(*q) - '0';
            ok = ok && v <= 9;
            ++q;
            std::uint32_t d = static_cast<unsigned char>(*q) - '0';
            if (d <= 9) {
                v = v * 10 + d;
                ++q;
                d = static_cast<unsigned char>(*q) - '0';
                if (d <= 9) {
                    v = v * 10 + d;
                    ++q;
                    ok = ok && static_cast<std::uint32_t>(static_cast<unsigned char>(*q) - '0') > 9;
                }
            }
            ok = ok && v <= 255;
            value = value << 8 | v;
        }
        if (ok && q <= end) {
            address = value;
            return q;
        }
    }
    return ReadAddressSlowly(p, end, address);
}

// "first-last" (blanks around the dash allowed) filling [p, end) exactly; a reversed range is put in
// order.
bool ReadRange(const char* p, const char* end, const char* limit, std::uint32_t& first, std::uint32_t& last) {
    p = ReadAddress(SkipBlanks(p, end), end, limit, first);
    if (p == nullptr) return false;
    p = SkipBlanks(p, end);
    if (p == end || *p != '-') return false;
    p = ReadAddress(SkipBlanks(p + 1, end), end, limit, last);
    if (p == nullptr || SkipBlanks(p, end) != end) return false;
    if (first > last) std::swap(first, last);
    return true;
}

enum class LineKind { Range, Ignored, NotUnderstood };

struct Line {
    std::uint32_t first = 0, last = 0;
    const char* label = nullptr;
    std::size_t labelSize = 0;
};

// "label:first-last": the range follows the last ':'.
LineKind ReadP2p(const char* begin, const char* end, const char* limit, Line& line) {
    const char* colon = end;
    while (colon > begin && colon[-1] != ':') --colon;
    if (colon == begin || !ReadRange(colon, end, limit, line.first, line.last)) return LineKind::NotUnderstood;
    const char* labelEnd = TrimEnd(begin, colon - 1);
    line.label = begin;
    line.labelSize = static_cast<std::size_t>(labelEnd - begin);
    return LineKind::Range;
}

// "first - last , level , label": blocks when the level is below 127.
LineKind ReadDat(const char* begin, const char* end, const char* limit, Line& line) {
    const char* comma = static_cast<const char*>(std::memchr(begin, ',', static_cast<std::size_t>(end - begin)));
    if (comma == nullptr || !ReadRange(begin, comma, limit, line.first, line.last)) return LineKind::NotUnderstood;
    const char* p = SkipBlanks(comma + 1, end);
    const char* digits = p;
    std::uint32_t level = 0;
    while (p < end && IsDigit(*p)) {
        if (level < 1000) level = level * 10 + static_cast<std::uint32_t>(*p - '0');
        ++p;
    }
    if (p == digits) return LineKind::NotUnderstood;
    p = SkipBlanks(p, end);
    if (p < end) {
        if (*p != ',') return LineKind::NotUnderstood;
        p = SkipBlanks(p + 1, end);
    }
    if (level >= 127) return LineKind::Ignored;
    line.label = p;
    line.labelSize = static_cast<std::size_t>(end - p);
    return LineKind::Range;
}

// "a.b.c.d", "a.b.c.d/n" or "first-last", with an optional trailing "; comment" or "# comment".
LineKind ReadCidr(const char* begin, const char* end, const char* limit, Line& line) {
    for (const char* c = begin; c < end; ++c)
        if (*c == '#' || *c == ';') {
            end = TrimEnd(begin, c);
            break;
        }
    line.label = nullptr;
    line.labelSize = 0;
    const char* p = ReadAddress(begin, end, limit, line.first);
    if (p == nullptr) return LineKind::NotUnderstood;
    const char* after = SkipBlanks(p, end);
    if (after == end) {
        line.last = line.first;
        return LineKind::Range;
    }
    if (*after == '-')
        return ReadRange(begin, end, limit, line.first, line.last) ? LineKind::Range : LineKind::NotUnderstood;
    if (*p != '/') return LineKind::NotUnderstood;
    ++p;
    const char* digits = p;
    std::uint32_t bits = 0;
    while (p < end && IsDigit(*p) && p - digits < 2) bits = bits * 10 + static_cast<std::uint32_t>(*p++ - '0');
    if (p == digits || bits > 32 || SkipBlanks(p, end) != end) return LineKind::NotUnderstood;
    const std::uint32_t mask = bits == 0 ? 0u : 0xFFFFFFFFu << (32 - bits);
    line.first &= mask;
    line.last = line.first | ~mask;
    return LineKind::Range;
}

LineKind ReadLine(ListFormat format, const char* begin, const char* end, const char* limit, Line& line) {
    switch (format) {
        case ListFormat::P2p: return ReadP2p(begin, end, limit, line);
        case ListFormat::Dat: return ReadDat(begin, end, limit, line);
        case ListFormat::Cidr: return ReadCidr(begin, end, limit, line);
        case ListFormat::Unknown: break;
    }
    return LineKind::NotUnderstood;
}

// Calls onLine(begin, end) for each line, trimmed of blanks and a CR, that is neither blank nor a
// comment ("#", ";", and "//" where `slashes` is set). Stops when onLine answers false.
template <typename OnLine>
void ForEachLine(std::string_view text, bool slashes, OnLine&& onLine) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* next = lineEnd == nullptr ? end : lineEnd + 1;
        if (lineEnd == nullptr) lineEnd = end;
        if (lineEnd > p && lineEnd[-1] == '\r') --lineEnd;
        const char* begin = SkipBlanks(p, lineEnd);
        lineEnd = TrimEnd(begin, lineEnd);
        p = next;
        if (begin == lineEnd || *begin == '#' || *begin == ';') continue;
        if (slashes && lineEnd - begin >= 2 && begin[0] == '/' && begin[1] == '/') continue;
        if (!onLine(begin, lineEnd)) return;
    }
}

// The format most of the first meaningful lines are read as; Unknown when none is; Cidr for a file
// without meaningful lines. `lineBytes` gets the average length of those lines.
ListFormat Detect(std::string_view text, std::size_t& lineBytes) {
    constexpr ListFormat kFormats[3] = {ListFormat::P2p, ListFormat::Dat, ListFormat::Cidr};
    std::size_t votes[3] = {0, 0, 0};
    std::size_t lines = 0;
    const char* last = text.data();
    ForEachLine(text, true, [&](const char* begin, const char* end) {
        last = end;
        Line line;
        for (int f = 0; f < 3; ++f)
            votes[f] += ReadLine(kFormats[f], begin, end, text.data() + text.size(), line) != LineKind::NotUnderstood;
        return ++lines < kDetectLines;
    });
    lineBytes = lines == 0 ? 1 : static_cast<std::size_t>(last - text.data()) / lines + 1;
    if (lines == 0) return ListFormat::Cidr;
    int best = 0;
    for (int f = 1; f < 3; ++f)
        if (votes[f] > votes[best]) best = f;
    return votes[best] == 0 ? ListFormat::Unknown : kFormats[best];
}

// Reads the lines of a list whose format is known, given piece by piece (each piece whole lines,
// but for the last): the ranges and, run by run, the labels.
class LineReader {
public:
    explicit LineReader(ParsedList& parsed) : parsed_(parsed) {}

    void Feed(std::string_view text) {
        const char* const limit = text.data() + text.size();
        const ListFormat format = parsed_.format;
        ForEachLine(text, format != ListFormat::Cidr, [&](const char* begin, const char* end) {
            Line line;
            const LineKind kind = ReadLine(format, begin, end, limit, line);
            if (kind == LineKind::NotUnderstood) ++parsed_.linesNotUnderstood;
            if (kind != LineKind::Range) return true;
            std::uint32_t label = kNoLabel;
            if (line.labelSize != 0) {
                const std::string_view text(line.label, line.labelSize);
                if (lastLabel_ != kNoLabel && text == std::string_view(parsed_.labelText).substr(lastStart_)) {
                    label = lastLabel_;
                } else {
                    lastStart_ = parsed_.labelText.size();
                    parsed_.labelText.append(text);
                    parsed_.labelEnds.push_back(static_cast<std::uint32_t>(parsed_.labelText.size()));
                    label = lastLabel_ = static_cast<std::uint32_t>(parsed_.labelEnds.size() - 1);
                }
            }
            parsed_.ranges.push_back({line.first, line.last, label});
            return true;
        });
    }

private:
    ParsedList& parsed_;
    std::uint32_t lastLabel_ = kNoLabel;
    std::size_t lastStart_ = 0;
};

std::string_view WithoutByteOrderMark(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// Tells the format from the first kDetectBytes of the text and makes room for the ranges of
// `textBytes` of text; false when the format is unknown.
bool Start(std::string_view text, std::size_t textBytes, ParsedList& parsed, std::string& problem) {
    std::size_t lineBytes = 1;
    parsed.format = Detect(text.substr(0, kDetectBytes), lineBytes);
    if (parsed.format == ListFormat::Unknown) {
        problem = "it is not a list in a known format";
        return false;
    }
    // One allocation for the ranges, from the length of the first lines, so a big list is not copied
    // as it grows.
    parsed.ranges.reserve(textBytes / lineBytes + textBytes / lineBytes / 16 + 16);
    return true;
}

// Puts the lines read from the text after `to`'s behind them, as one reading of both would: a
// label run going on across the seam shares its label.
void Append(ParsedList& to, ParsedList&& from) {
    const std::uint32_t textBase = static_cast<std::uint32_t>(to.labelText.size());
    std::uint32_t labelBase = static_cast<std::uint32_t>(to.labelEnds.size());
    std::size_t firstLabel = 0;
    if (!from.labelEnds.empty() && !to.labelEnds.empty() && from.Label(0) == to.Label(labelBase - 1)) {
        firstLabel = 1;  // from's label 0 is to's last one
        --labelBase;
    }
    const std::uint32_t skipped = firstLabel == 0 ? 0 : from.labelEnds[0];
    to.labelText.append(from.labelText, skipped, std::string::npos);
    for (std::size_t i = firstLabel; i < from.labelEnds.size(); ++i)
        to.labelEnds.push_back(from.labelEnds[i] - skipped + textBase);
    to.ranges.reserve(to.ranges.size() + from.ranges.size());
    for (LabelledRange range : from.ranges) {
        if (range.label != kNoLabel) range.label += labelBase;
        to.ranges.push_back(range);
    }
    to.linesNotUnderstood += from.linesNotUnderstood;
}

// Reads the lines of a whole text. A big one is read in two halves at once, the second on another
// thread (a list of a million ranges is read in half the time on two cores).
void ReadLines(std::string_view text, ParsedList& parsed) {
    constexpr std::size_t kSplitFrom = 1 << 20;
    const std::size_t seam = text.size() >= kSplitFrom ? text.find('\n', text.size() / 2) : std::string_view::npos;
    if (seam == std::string_view::npos) {
        LineReader(parsed).Feed(text);
        return;
    }
    ParsedList second;
    second.format = parsed.format;
    second.ranges.reserve(parsed.ranges.capacity() / 2);
    std::thread other;
    try {
        other = std::thread([&second, rest = text.substr(seam + 1)] { LineReader(second).Feed(rest); });
    } catch (const std::system_error&) {
        LineReader(parsed).Feed(text);
        return;
    }
    LineReader(parsed).Feed(text.substr(0, seam + 1));
    other.join();
    Append(parsed, std::move(second));
}

// Unpacks gzip data (one or more members) piece by piece, reading each piece's whole lines as it
// comes, so the unpacked text is never held whole.
class GzipReader {
public:
    GzipReader(std::string_view in, std::size_t limit) : in_(in), limit_(limit) {
        started_ = inflateInit2(&stream_, 15 + 16) == Z_OK;
    }
    ~GzipReader() {
        if (started_) inflateEnd(&stream_);
    }
    GzipReader(const GzipReader&) = delete;
    GzipReader& operator=(const GzipReader&) = delete;

    bool Read(ParsedList& parsed, std::string& problem) {
        if (!started_) {
            problem = "its gzip data cannot be unpacked (zlib could not start)";
            return false;
        }
        if (in_.size() >= kBesideFrom) {
            if (std::optional<bool> read = ReadBeside(parsed, problem)) return *read;
        }
        LineReader lines(parsed);
        std::string buffer(kPiece, '\0');
        std::size_t filled = 0, from = 0;
        bool detected = false;
        for (;;) {
            if (!ended_ && !Fill(buffer.data() + filled, buffer.size() - filled, filled, problem)) return false;
            if (!detected) {
                // The format is told from the same first bytes a plain file gives.
                if (filled < buffer.size() && !ended_) continue;
                const std::string_view text = WithoutByteOrderMark(std::string_view(buffer.data(), filled));
                from = filled - text.size();
                if (!Start(text, SizeHint(), parsed, problem)) return false;
                detected = true;
            }
            if (ended_) {
                lines.Feed(std::string_view(buffer.data() + from, filled - from));
                return true;
            }
            std::size_t end = filled;
            while (end > from && buffer[end - 1] != '\n') --end;
            if (end == from) {
                // One line longer than the piece: a bigger piece.
                if (from != 0) {
                    buffer.erase(0, from);
                    filled -= from;
                    from = 0;
                }
                buffer.resize(buffer.size() * 2);
                continue;
            }
            lines.Feed(std::string_view(buffer.data() + from, end - from));
            std::memmove(buffer.data(), buffer.data() + end, filled - end);
            filled -= end;
            from = 0;
        }
    }

private:
    static constexpr std::size_t kPiece = 256 << 10;
    // From this much gzip data on, another thread unpacks while this one reads the lines, at most
    // kQueued pieces ahead.
    static constexpr std::size_t kBesideFrom = 64 << 10;
    static constexpr std::size_t kQueued = 4;

    // Pieces unpacked by the other thread, on their way to the lines.
    struct Pieces {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<std::string> full;
        std::vector<std::string> spare;
        bool ended = false;  // no more pieces come (the data ended, or `problem`)
        bool stop = false;   // the reading gave up: unpack no more
        std::string problem;
    };

    void Unpack(Pieces& pieces) {
        for (;;) {
            std::string piece;
            {
                std::unique_lock<std::mutex> lock(pieces.mutex);
                pieces.changed.wait(lock, [&] { return pieces.stop || pieces.full.size() < kQueued; });
                if (pieces.stop) return;
                if (!pieces.spare.empty()) {
                    piece = std::move(pieces.spare.back());
                    pieces.spare.pop_back();
                }
            }
            piece.resize(kPiece);
            std::size_t filled = 0;
            std::string problem;
            const bool ok = Fill(piece.data(), piece.size(), filled, problem);
            piece.resize(filled);
            {
                std::lock_guard<std::mutex> lock(pieces.mutex);
                if (!piece.empty()) pieces.full.push_back(std::move(piece));
                pieces.problem = std::move(problem);
                pieces.ended = !ok || ended_;
            }
            pieces.changed.notify_all();
            if (!ok || ended_) return;
        }
    }

    // The same reading with the unpacking on another thread; nothing when no thread could start.
    std::optional<bool> ReadBeside(ParsedList& parsed, std::string& problem) {
        Pieces pieces;
        std::thread unpacker;
        try {
            unpacker = std::thread([this, &pieces] { Unpack(pieces); });
        } catch (const std::system_error&) {
            return std::nullopt;
        }
        auto next = [&](std::string& piece) {
            std::unique_lock<std::mutex> lock(pieces.mutex);
            pieces.changed.wait(lock, [&] { return !pieces.full.empty() || pieces.ended; });
            if (pieces.full.empty()) return false;
            pieces.spare.push_back(std::move(piece));
            piece = std::move(pieces.full.front());
            pieces.full.pop_front();
            lock.unlock();
            pieces.changed.notify_all();
            return true;
        };
        auto finish = [&](bool read) {
            {
                std::lock_guard<std::mutex> lock(pieces.mutex);
                pieces.stop = true;
            }
            pieces.changed.notify_all();
            unpacker.join();
            if (read && !pieces.problem.empty()) {
                problem = pieces.problem;
                return false;
            }
            return read;
        };

        // The format is told from the same first bytes a plain file gives.
        std::string head, piece;
        while (head.size() < kPiece && next(piece)) head += piece;
        bool damaged = false;
        {
            // Damage found already is told as such, not as a list of no known format.
            std::lock_guard<std::mutex> lock(pieces.mutex);
            damaged = pieces.ended && !pieces.problem.empty();
        }
        const std::string_view text = WithoutByteOrderMark(head);
        if (damaged) return finish(true);
        if (!Start(text, SizeHint(), parsed, problem)) return finish(false);

        // Whole lines are read where they lie; a line split between pieces is put together first.
        LineReader lines(parsed);
        std::string carry;
        auto read = [&](std::string_view p) {
            if (!carry.empty()) {
                const std::size_t lineEnd = p.find('\n');
                if (lineEnd == std::string_view::npos) {
                    carry.append(p);
                    return;
                }
                carry.append(p.substr(0, lineEnd + 1));
                lines.Feed(carry);
                carry.clear();
                p.remove_prefix(lineEnd + 1);
            }
            const std::size_t end = p.rfind('\n');
            if (end == std::string_view::npos) {
                carry.assign(p);
                return;
            }
            lines.Feed(p.substr(0, end + 1));
            carry.assign(p.substr(end + 1));
        };
        read(text);
        while (next(piece)) read(piece);
        if (!finish(true)) return false;
        lines.Feed(carry);
        return true;
    }

    // The unpacked size the gzip trailer gives (modulo 2^32), believed up to deflate's best ratio.
    std::size_t SizeHint() const {
        if (in_.size() < 18) return 0;
        const auto* tail = reinterpret_cast<const unsigned char*>(in_.data() + in_.size() - 4);
        const std::size_t hint = tail[0] | tail[1] << 8 | tail[2] << 16 | std::size_t{tail[3]} << 24;
        return std::min({hint, limit_, in_.size() * 1032});
    }

    // Unpacks into [out, out + room) until it is full or the data ends.
    bool Fill(char* out, std::size_t room, std::size_t& filled, std::string& problem) {
        while (room > 0 && !ended_) {
            const std::size_t inLeft = in_.size() - consumed_;
            stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in_.data() + consumed_));
            stream_.avail_in = static_cast<uInt>(std::min<std::size_t>(inLeft, UINT_MAX));
            stream_.next_out = reinterpret_cast<Bytef*>(out);
            stream_.avail_out = static_cast<uInt>(std::min<std::size_t>(room, UINT_MAX));
            const uInt availIn = stream_.avail_in, availOut = stream_.avail_out;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            const std::size_t produced = availOut - stream_.avail_out;
            consumed_ += availIn - stream_.avail_in;
            out += produced;
            room -= produced;
            filled += produced;
            total_ += produced;
            if (total_ > limit_) {
                problem = "it unpacks to more than " + std::to_string(limit_ >> 20) + " MB";
                return false;
            }
            if (result == Z_STREAM_END) {
                // Another member may follow; anything else after the data is damage (zero padding aside).
                const std::string_view rest = in_.substr(consumed_);
                if (rest.size() >= 2 && static_cast<unsigned char>(rest[0]) == 0x1f &&
                    static_cast<unsigned char>(rest[1]) == 0x8b) {
                    inflateReset(&stream_);
                    continue;
                }
                if (rest.find_first_not_of('\0') != std::string_view::npos) {
                    problem = "its gzip data is damaged (unexpected bytes after the end)";
                    return false;
                }
                ended_ = true;
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                problem = "its gzip data is damaged";
                return false;
            } else if (consumed_ == in_.size() && produced == 0) {
                problem = "its gzip data is cut short";
                return false;
            } else if (result == Z_BUF_ERROR && produced == 0 && availIn == stream_.avail_in) {
                problem = "its gzip data is damaged";
                return false;
            }
        }
        return true;
    }

    std::string_view in_;
    std::size_t limit_;
    z_stream stream_{};
    bool started_ = false;
    bool ended_ = false;
    std::size_t consumed_ = 0, total_ = 0;
};

}  // namespace

std::string_view FormatName(ListFormat format) {
    switch (format) {
        case ListFormat::P2p: return "p2p";
        case ListFormat::Dat: return "dat";
        case ListFormat::Cidr: return "CIDR";
        case ListFormat::Unknown: break;
    }
    return "unknown";
}

std::string_view ParsedList::Label(std::uint32_t index) const {
    if (index >= labelEnds.size()) return {};
    const std::uint32_t begin = index == 0 ? 0 : labelEnds[index - 1];
    return std::string_view(labelText).substr(begin, labelEnds[index] - begin);
}

bool ReadListFile(std::string_view bytes, ParsedList& list, std::string& problem, std::size_t maxUnpackedBytes) {
    ParsedList parsed;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
        static_cast<unsigned char>(bytes[1]) == 0x8b) {
        parsed.compressed = true;
        GzipReader reader(bytes, maxUnpackedBytes);
        if (!reader.Read(parsed, problem)) return false;
    } else {
        bytes = WithoutByteOrderMark(bytes);
        if (!Start(bytes, bytes.size(), parsed, problem)) return false;
        ReadLines(bytes, parsed);
    }
    if (parsed.ranges.capacity() > parsed.ranges.size() + parsed.ranges.size() / 4 + 1024) parsed.ranges.shrink_to_fit();
    list = std::move(parsed);
    return true;
}

std::string DescribeList(const ParsedList& list) {
    const std::size_t ranges = list.ranges.size(), bad = list.linesNotUnderstood;
    return std::to_string(ranges) + (ranges == 1 ? " range, " : " ranges, ") + std::to_string(bad) +
           (bad == 1 ? " line" : " lines") + " not understood";
}

}  // namespace vantorel
