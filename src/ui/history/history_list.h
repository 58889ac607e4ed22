// The history window's logic: the interceptions of the log (history.1.csv, then history.csv, in the
// order they were written), shown newest first, sorted by any column, narrowed by a filter text,
// copied and exported as text, cleared, and grown by each entry written while the window is open.
//
// Rows are addressed as shown: row 0 is the first line of the list as it is sorted and filtered.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "history/history_entry.h"
#include "platform/file_system.h"

namespace vantorel {

inline constexpr int kHistoryColumns = 8;
inline constexpr const char* kHistoryTitle = "Vantorel - History";
inline constexpr const char* kHistoryFile = "history.csv";
inline constexpr const char* kPreviousHistoryFile = "history.1.csv";
inline constexpr const char* kClearQuestion =
    "Clear the history? Every interception recorded so far is deleted from the log.";

class HistoryList {
public:
    // Reads the log of `folder` (history.1.csv, then history.csv); unreadable lines are left out.
    void Load(platform::FileSystem& files, const std::string& folder);
    // An entry written while the window is open.
    void Append(const HistoryEntry& entry);

    // Sorts by `column` (0 to 7): ascending first, descending when it is the column sorted already.
    // Ports and process ids compare as numbers, addresses octet by octet. Equal keys keep newest first.
    void SortBy(int column);
    int SortColumn() const { return sortColumn_; }  // -1: newest first
    bool Ascending() const { return ascending_; }

    // Shows only the entries of which a field holds `text` (case-insensitive; ASCII letters).
    void SetFilter(const std::string& text);

    std::size_t Rows() const { return shown_.size(); }
    std::size_t Total() const { return entries_.size(); }
    const HistoryEntry& Row(std::size_t row) const { return entries_[shown_[row]]; }
    std::string Cell(std::size_t row, int column) const;

    // The rows as lines of tab-separated fields, each ending in CR LF.
    std::string CopyText(const std::vector<std::size_t>& rows) const;
    // The shown rows as CSV with the header.
    std::string ExportCsv() const;

    // Empties the log: history.csv keeps only its header, history.1.csv goes. False when a file
    // could not be changed (`error` says why); the list is empty either way only when it worked.
    bool Clear(platform::FileSystem& files, const std::string& folder, platform::FileError& error);

private:
    void Refresh();
    bool Matches(const HistoryEntry& entry) const;
    bool Before(std::size_t a, std::size_t b) const;

    std::vector<HistoryEntry> entries_;  // oldest first
    std::vector<std::size_t> shown_;     // indexes into entries_
    int sortColumn_ = -1;
    bool ascending_ = true;
    std::string filter_;  // lower case
};

}  // namespace vantorel
