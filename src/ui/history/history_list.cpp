/*
 * Keeps the history window's entries in load order, oldest first, and a separate list of indexes
 * into them that is filtered and sorted for display. Load, Append, SortBy, SetFilter and Clear
 * each change the entries or the sort or filter state and then call Refresh. Refresh rebuilds the
 * index list from Matches and Before, and Cell, CopyText and ExportCsv read rows through it.
 */
#include "ui/history/history_list.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

namespace vantorel {

namespace {

// Only ASCII A to Z are lowered, and other bytes are left unchanged.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A dotted address as one number for ordering; text that is no address orders after every address.
std::uint64_t AddressKey(const std::string& address) {
    std::uint64_t key = 0;
    std::uint32_t part = 0;
    int dots = 0;
    for (char c : address) {
        if (c == '.') {
            key = key * 256 + part;
            part = 0;
            ++dots;
        } else if (c >= '0' && c <= '9' && part < 256) {
            part = part * 10 + static_cast<std::uint32_t>(c - '0');
        } else {
            // Any character other than a digit or dot, or a digit arriving once the part has
            // reached 256, ends the scan.
            return UINT64_MAX;
        }
    }
    // The address needs exactly three dots and a last part below 256, so "1.2.3" and an empty
    // string sort after every address.
    return dots == 3 && part < 256 ? key * 256 + part : UINT64_MAX;
}

// -1, 0 or 1 as `a` orders before, with or after `b` in `column`.
int Compare(const HistoryEntry& a, const HistoryEntry& b, int column) {
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (column) {
        case 1: return order(AddressKey(a.localAddress), AddressKey(b.localAddress));
        case 2: return order(a.localPort, b.localPort);
        case 3: return order(AddressKey(a.remoteAddress), AddressKey(b.remoteAddress));
        case 4: return order(a.remotePort, b.remotePort);
        case 5: return order(a.processId, b.processId);
        case 6: return order(Lower(a.program), Lower(b.program));
        case 7: return order(Lower(a.list), Lower(b.list));
        // Column 0 and any unknown column compare the time text as it is.
        default: return order(a.time, b.time);
    }
}

}  // namespace

void HistoryList::Load(platform::FileSystem& files, const std::string& folder) {
    entries_.clear();
    // The older file is read first, so entries_ stays oldest first and the index tie-break in
    // Before means newer.
    for (const char* name : {kPreviousHistoryFile, kHistoryFile}) {
        std::string text;
        // A file that cannot be read is skipped, so a missing history.1.csv leaves just
        // history.csv.
        if (!files.ReadAll(folder + "\\" + name, text)) continue;
        std::size_t position = 0;
        // The loop ends only when ReadHistoryRecord moves position to the end of the text. A false
        // result drops just that record.
        while (position < text.size()) {
            HistoryEntry entry;
            if (ReadHistoryRecord(text, position, entry)) entries_.push_back(std::move(entry));
        }
    }
    Refresh();
}

void HistoryList::Append(const HistoryEntry& entry) {
    entries_.push_back(entry);
    Refresh();
}

void HistoryList::SortBy(int column) {
    // For example, SortBy(3) twice gives descending, and SortBy(2) next gives ascending again.
    ascending_ = column == sortColumn_ ? !ascending_ : true;
    sortColumn_ = column;
    Refresh();
}

void HistoryList::SetFilter(const std::string& text) {
    // The filter is kept in lower case so Matches only has to lower each field.
    filter_ = Lower(text);
    Refresh();
}

bool HistoryList::Matches(const HistoryEntry& entry) const {
    if (filter_.empty()) return true;
    for (const std::string& field : HistoryFields(entry))
        if (Lower(field).find(filter_) != std::string::npos) return true;
    return false;
}

bool HistoryList::Before(std::size_t a, std::size_t b) const {
    if (sortColumn_ >= 0) {
        int c = Compare(entries_[a], entries_[b], sortColumn_);
        // Descending reverses only the column result. Equal keys fall through to the index order,
        // so they stay newest first either way.
        if (c != 0) return ascending_ ? c < 0 : c > 0;
    }
    // A larger index is a later entry. This also makes the order strict and total, as std::sort
    // requires.
    return a > b;  // newest first
}

void HistoryList::Refresh() {
    shown_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (Matches(entries_[i])) shown_.push_back(i);
    std::sort(shown_.begin(), shown_.end(), [this](std::size_t a, std::size_t b) { return Before(a, b); });
}

std::string HistoryList::Cell(std::size_t row, int column) const {
    const HistoryEntry& e = Row(row);
    switch (column) {
        case 0: return e.time;
        case 1: return e.localAddress;
        case 2: return std::to_string(e.localPort);
        case 3: return e.remoteAddress;
        case 4: return std::to_string(e.remotePort);
        case 5: return std::to_string(e.processId);
        case 6: return e.program;
        default: return e.list;
    }
}

std::string HistoryList::CopyText(const std::vector<std::size_t>& rows) const {
    std::string text;
    for (std::size_t row : rows) {
        // Rows beyond the shown list are skipped rather than indexed, so stale selections are
        // harmless.
        if (row >= shown_.size()) continue;
        for (int column = 0; column < kHistoryColumns; ++column) {
            if (column > 0) text += '\t';
            text += Cell(row, column);
        }
        text += "\r\n";
    }
    return text;
}

std::string HistoryList::ExportCsv() const {
    std::string csv = std::string(kHistoryHeader) + "\r\n";
    for (std::size_t index : shown_) csv += HistoryCsvLine(entries_[index]);
    return csv;
}

bool HistoryList::Clear(platform::FileSystem& files, const std::string& folder, platform::FileError& error) {
    const std::string previous = folder + "\\" + kPreviousHistoryFile;
    // The older file is removed first. If that fails, nothing else changes and the entries are
    // kept.
    if (files.FileExists(previous) && !files.Delete(previous)) {
        error = {0, "The file " + previous + " could not be deleted."};
        return false;
    }
    std::unique_ptr<platform::FileWriter> writer = files.CreateNew(folder + "\\" + kHistoryFile, error);
    // history.csv is recreated holding only the header. Any failure returns false before the list
    // is emptied.
    if (!writer || !writer->Write(std::string(kHistoryHeader) + "\r\n", error) || !writer->Close(error)) return false;
    entries_.clear();
    Refresh();
    return true;
}

}  // namespace vantorel
