/*
 * Turns the range lists' stored settings and the last reading's reports into the rows and totals
 * line of the Lists frame, and carries out the frame's buttons. ListsFrame keeps the rows it last
 * showed and looks the selected name up in them. Each button refuses with a message while a
 * subscription update is busy; otherwise it changes the lists or subscriptions and calls Refresh,
 * which reads settings and reports again and replaces the rows. The subscriptions' Changed
 * callback also runs Refresh, so updates started elsewhere show too, for as long as the frame
 * exists.
 */
#include "ui/options/lists_frame.h"

#include <algorithm>
#include <cstdio>

namespace vantorel {

namespace {

// Empty or all-blank text gives ""; otherwise blanks, tabs and line ends are cut from both ends.
std::string Trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

// Zero or fewer seconds count as never and give "". Example: 86400 gives days 1 and rest 0; the
// steps below then give era 4, dayOfEra 135081, yearOfEra 369, dayOfYear 307 and mp 10, so day 2,
// month 1 and year 369 + 1600 + 1 = 1970, giving "1970-01-02 00:00 UTC".
std::string UtcMinute(std::int64_t seconds) {
    if (seconds <= 0) return "";
    // Days since 1970 to the civil date (proleptic Gregorian), without the C library's time zone.
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    // Moves day 0 to the first of March of year 0, so each counted year begins in March and ends
    // with its leap day.
    days += 719468;
    const std::int64_t era = days / 146097, dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t mp = (5 * dayOfYear + 2) / 153;
    // mp counts months from March: 0 to 9 are March to December, and 10 and 11 are January and
    // February.
    const std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1, month = mp < 10 ? mp + 3 : mp - 9;
    // January and February come at the end of a March-based year, so they belong to the next
    // calendar year.
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld UTC", static_cast<long long>(year),
                  static_cast<long long>(month), static_cast<long long>(day), static_cast<long long>(rest / 3600),
                  static_cast<long long>(rest % 3600 / 60));
    return text;
}

std::string TotalsText(std::size_t ranges, std::uint64_t addresses) {
    return Counted(ranges, "range", "ranges") + ", " + Counted(addresses, "address", "addresses") + " in force";
}

std::vector<ListRow> MakeListRows(const std::vector<ListSettings>& settings, const std::vector<ListReport>& reports) {
    std::vector<ListRow> rows;
    // Rows follow the order of the settings. A list's report is the first one with the same name,
    // and a list without a report gets empty count cells and only its stored state.
    for (const ListSettings& list : settings) {
        auto report =
            std::find_if(reports.begin(), reports.end(), [&](const ListReport& r) { return r.name == list.name; });
        const bool reported = report != reports.end();
        ListRow row;
        row.name = list.name;
        row.enabled = list.enabled;
        row.subscription = !list.source.empty();
        row.cells[0] = list.name;
        row.cells[1] = list.source.empty() ? "(file)" : list.source;
        if (reported && report->read) {
            row.cells[2] = GroupThousands(report->ranges);
            row.cells[3] = GroupThousands(report->addresses);
        }
        row.cells[4] = UtcMinute(list.lastUpdate);
        std::string state;
        // Disabled takes precedence over any report, so a disabled list never shows "Cannot be
        // read" or "In force".
        if (!list.enabled) {
            state = "Disabled";
        } else if (reported && !report->read) {
            state = "Cannot be read: " + report->problem;
        } else if (reported) {
            state = std::string("In force (") + std::string(FormatName(report->format)) +
                    (report->compressed ? ", gzip" : "") + ")";
            if (report->linesNotUnderstood > 0)
                state += ", " + Counted(report->linesNotUnderstood, "line", "lines") + " not understood";
        }
        // The stored state follows after "; ", or stands alone when no state came before it.
        if (!list.state.empty()) state += (state.empty() ? "" : "; ") + list.state;
        row.cells[5] = state;
        rows.push_back(std::move(row));
    }
    return rows;
}

ListsFrame::ListsFrame(RangeLists& lists, ListSubscriptions& subscriptions, ListsView& view)
    : lists_(lists), subscriptions_(subscriptions), view_(view) {
    // Assigning replaces any earlier Changed handler; the destructor clears it so the
    // subscriptions never call a destroyed frame.
    subscriptions_.Changed = [this] { Refresh(); };
    Refresh();
}

ListsFrame::~ListsFrame() { subscriptions_.Changed = nullptr; }

void ListsFrame::Refresh() {
    // Replaces rows_, so a pointer returned by Find stays good only until the next Refresh.
    rows_ = MakeListRows(lists_.Settings(), lists_.Reports());
    view_.ShowLists(rows_, TotalsText(lists_.RangesInForce(), lists_.AddressesInForce()));
}

const ListRow* ListsFrame::Find(const std::string& name) const {
    auto row = std::find_if(rows_.begin(), rows_.end(), [&](const ListRow& r) { return r.name == name; });
    return row == rows_.end() ? nullptr : &*row;
}

bool ListsFrame::Idle() {
    if (!subscriptions_.Busy()) return true;
    view_.Tell("A list is being updated. Wait until the update has ended.");
    return false;
}

bool ListsFrame::Subscribe(const std::string& source) {
    std::string problem;
    const std::string name = subscriptions_.Add(source, problem);
    // An empty name means Add refused the source and put the reason into problem.
    if (name.empty()) {
        view_.Tell(problem);
        return false;
    }
    // Refreshes first so the new row shows before its first download starts.
    Refresh();
    subscriptions_.Update(name);  // refreshes the view when it ends
    return true;
}

bool ListsFrame::AddUrl(const std::string& text) {
    if (!Idle()) return false;
    const std::string url = Trim(text);
    // The trimmed text decides the outcome: https passes, http passes only after a Yes, and any
    // other kind, empty text included, is refused.
    switch (KindOfSource(url)) {
        case SourceKind::Https: break;
        case SourceKind::Http:
            if (!view_.AskYesNo(url + "\n\nThis address is not encrypted: anyone on the way could change the list "
                                      "before it arrives. Prefer an https:// address.\n\nAdd it all the same?"))
                return false;
            break;
        default:
            view_.Tell(url.empty() ? "Type the address of a list first (https://...)."
                                   : "Only http:// and https:// addresses can be added here; a list on this "
                                     "computer is added with \"Add File...\".");
            return false;
    }
    return Subscribe(url);
}

bool ListsFrame::AddFile(const std::string& path) {
    // An empty path is refused without a message.
    if (!Idle() || path.empty()) return false;
    if (KindOfSource(path) != SourceKind::LocalFile) {
        view_.Tell(path + " is not a full path of a file on this computer.");
        return false;
    }
    return Subscribe(path);
}

bool ListsFrame::Remove(const std::string& name) {
    // The selection is checked before the busy state, so when no list is selected the user is told
    // that first.
    const ListRow* row = Find(name);
    if (row == nullptr) {
        view_.Tell("Select a list first.");
        return false;
    }
    if (!Idle()) return false;
    std::string prompt = "Remove the list " + name + "? Its file is deleted from the lists folder";
    prompt += row->subscription ? " and it is no longer updated from " + row->cells[1] + "." : ".";
    if (!view_.AskYesNo(prompt)) return false;
    lists_.Remove(name);
    Refresh();
    return true;
}

bool ListsFrame::SetEnabled(const std::string& name, bool enabled) {
    const ListRow* row = Find(name);
    if (row == nullptr) {
        view_.Tell("Select a list first.");
        return false;
    }
    // Asking for the state the list already has changes nothing and shows no message.
    if (!Idle() || row->enabled == enabled) return false;
    lists_.SetEnabled(name, enabled);
    Refresh();
    return true;
}

bool ListsFrame::UpdateNow(const std::string& name) {
    if (!Idle()) return false;
    if (name.empty()) {
        // An empty name updates every subscription, but only when at least one row has a source.
        if (std::none_of(rows_.begin(), rows_.end(), [](const ListRow& r) { return r.subscription; })) {
            view_.Tell("No list is a subscription: add one by its address or with \"Add File...\".");
            return false;
        }
        subscriptions_.UpdateAll();
        Refresh();
        return true;
    }
    const ListRow* row = Find(name);
    // A name with no row, and a row without a source, are both refused with the same message.
    if (row == nullptr || !row->subscription) {
        view_.Tell(name + " is a file put into the lists folder by hand: it has no source to be updated from.");
        return false;
    }
    subscriptions_.Update(name);
    Refresh();
    return true;
}

}  // namespace vantorel
