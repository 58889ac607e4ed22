// The "Lists" frame of the options window: what it shows and what its buttons do, apart from the
// window. One row per list (every file of the lists folder, then the subscriptions not yet
// downloaded) with its source, what the last reading of it gave and what its last update did; a line
// with what is in force; a box for the address of a new subscription ("&Add URL": https, or http
// after a warning that it is not encrypted), "Add &File..." for a list on this computer, and for
// the selected list "&Remove" (asked first), "&Enable", "&Disable" and "&Update Now" (every
// subscription when none is selected). The window shows the rows and asks the questions
// (`ListsView`).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "subscriptions/list_subscriptions.h"
#include "subscriptions/range_lists.h"

namespace vantorel {

inline constexpr const char* kListsTitle = "Lists";
inline constexpr const char* kListsNote =
    "These lists are not signed by Vantorel: add only lists from sources you trust, and prefer https addresses.";
inline constexpr int kListColumns = 6;
inline constexpr const char* kListColumnTitles[kListColumns] = {"Name",      "Source",      "Ranges",
                                                                "Addresses", "Last update", "State"};

// One line of the view, each column as shown.
struct ListRow {
    std::string name;
    bool enabled = true;
    bool subscription = false;
    std::string cells[kListColumns];
};

// "2026-12-08 02:10 UTC" for seconds since 1970; "" for 0 (never).
std::string UtcMinute(std::int64_t seconds);
// "N ranges, M addresses in force".
std::string TotalsText(std::size_t ranges, std::uint64_t addresses);
// The rows for the lists' stored settings and the last reading's reports.
std::vector<ListRow> MakeListRows(const std::vector<ListSettings>& settings, const std::vector<ListReport>& reports);

// What the frame does to the window.
class ListsView {
public:
    ListsView() = default;
    ListsView(const ListsView&) = delete;
    ListsView& operator=(const ListsView&) = delete;
    virtual ~ListsView() = default;

    // Shows `rows` (the selection kept on the same name where it still is) and the totals line.
    virtual void ShowLists(const std::vector<ListRow>& rows, const std::string& totals) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& prompt) = 0;
    virtual void Tell(const std::string& text) = 0;
};

class ListsFrame {
public:
    // Shows the lists at once; refreshes the view after each update the subscriptions run, its own
    // and the scheduled ones, for as long as it lives.
    ListsFrame(RangeLists& lists, ListSubscriptions& subscriptions, ListsView& view);
    ~ListsFrame();
    ListsFrame(const ListsFrame&) = delete;
    ListsFrame& operator=(const ListsFrame&) = delete;

    // Reads the settings and reports again and shows them.
    void Refresh();

    // The buttons. `name` is the selected list ("" when none is). Each answers whether it changed
    // anything; a refusal is told to the user, and nothing is changed while an update runs.
    bool AddUrl(const std::string& text);
    bool AddFile(const std::string& path);
    bool Remove(const std::string& name);
    bool SetEnabled(const std::string& name, bool enabled);
    bool UpdateNow(const std::string& name);

    const std::vector<ListRow>& Rows() const { return rows_; }

private:
    bool Idle();
    const ListRow* Find(const std::string& name) const;
    bool Subscribe(const std::string& source);

    RangeLists& lists_;
    ListSubscriptions& subscriptions_;
    ListsView& view_;
    std::vector<ListRow> rows_;
};

}  // namespace vantorel
