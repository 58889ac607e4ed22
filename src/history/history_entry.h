// One line of the interception history: what the guard tore down, when, and which program on this
// machine had made the connection. The log on disk is CSV (RFC 4180, UTF-8) with the header
// kHistoryHeader; times are ISO 8601 in UTC ("2026-12-07T23:26:54Z").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

inline constexpr const char* kHistoryHeader =
    "time,local address,local port,remote address,remote port,process id,program,list";
inline constexpr const char* kUnknownProgram = "unknown";

struct HistoryEntry {
    std::string time;           // ISO 8601, UTC
    std::string localAddress;   // dotted decimal
    std::uint16_t localPort = 0;
    std::string remoteAddress;  // dotted decimal
    std::uint16_t remotePort = 0;
    std::uint32_t processId = 0;  // 0 when the system named no owner
    std::string program;          // the program's full path, or "unknown"
    std::string list;             // "sw2.def", or a list's name and the range's label

    bool operator==(const HistoryEntry&) const = default;
};

// `text` as UTF-8: unchanged when it is valid UTF-8, else read as Latin-1 (range lists often carry
// labels in a legacy code page), so the log never holds bytes its readers cannot decode.
std::string AsUtf8(std::string_view text);

// The eight fields as text, in the header's order.
std::vector<std::string> HistoryFields(const HistoryEntry& entry);

// One CSV line for `entry`, ending in CR LF: a field holding a comma, a quote, CR or LF is quoted,
// its quotes doubled.
std::string HistoryCsvLine(const HistoryEntry& entry);

// Reads one CSV record from `text` at `position` (moved past it and its line end) into `entry`.
// False when the record is not eight fields with numbers where numbers belong (the header) or has
// no line end (a cut last line); `position` still moves past it. Quoted fields may hold line breaks.
bool ReadHistoryRecord(std::string_view text, std::size_t& position, HistoryEntry& entry);

}  // namespace vantorel
