// Subscriptions: range lists that Vantorel fetches again and again from where the user found them.
// A subscription is a list whose stored settings (subscriptions/range_lists.h) name a source: an
// http(s) address, fetched with FileDownloader, or a local file's full path, copied. Either way the
// new copy is written beside the installed one as "<name>.part", read as a list before it takes the
// installed copy's place in one step, and refused when it is not a list in a known format, holds no
// ranges, or is larger than any list can sensibly be; on any fault the installed copy stays byte for
// byte and keeps applying. What the last update did is stored as the list's "State" (and "Updated"
// on success), and a new copy is put in force at once through RangeLists::Reload.
//
// The schedule: `UpdateDue` updates every enabled subscription whose interval has passed since its
// last update (a failed attempt is not repeated within the retry time); the program calls it once
// after start-up and then every minute.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/http_transfer.h"
#include "platform/message_pump.h"
#include "subscriptions/range_lists.h"

namespace vantorel {

class FileDownloader;

// A list larger than this is refused before it is fetched (and a local file of this size, before
// it is copied).
inline constexpr std::uint64_t kMaxListBytes = 256ull * 1024 * 1024;
// A subscription whose update failed is tried again after this long, not at every check.
inline constexpr std::int64_t kRetrySeconds = 60 * 60;

// What kind of source a text names.
enum class SourceKind { Https, Http, LocalFile, Unsupported };
// "https://host/..." and "http://host/..." (any case, a host required, no blanks or control
// characters), a full local path ("C:\...", "\\server\share\..."), or none of these.
SourceKind KindOfSource(const std::string& source);

// A safe file name for a list from `source`: the last segment of the address's path (query and
// fragment left out) or the path's file name, with every character Windows or the lists folder
// would not take as part of a name made "_", no leading or trailing dot or blank, no reserved
// device name ("con", "lpt1.txt"), no ".part" ending, at most 64 characters ("list" when nothing
// is left), and unique (regardless of case) among `taken` by "-2", "-3", ... before its extension.
std::string ListNameFor(const std::string& source, const std::vector<std::string>& taken);

// Whether a subscription is due at `now` (seconds since 1970): enabled, with a source, and never
// updated or updated at least its interval ago (0 hours counts as the default).
bool SubscriptionDue(const ListSettings& settings, std::int64_t now);

class ListSubscriptions {
public:
    // `transfer` is the program's own transfer for the lists, so a running update check is never
    // disturbed. `clock` answers the seconds since 1970 (UTC).
    ListSubscriptions(RangeLists& lists, platform::HttpTransfer& transfer, platform::FileSystem& files,
                      platform::MessagePump& pump, std::function<std::int64_t()> clock = nullptr);
    ListSubscriptions(const ListSubscriptions&) = delete;
    ListSubscriptions& operator=(const ListSubscriptions&) = delete;

    // Lines for standard output ("List level1.p2p updated from https://...: 12 ranges").
    std::function<void(const std::string&)> Report;
    // Raised after each update, whatever it did (the "Lists" view shows the lists again).
    std::function<void()> Changed;

    // Stores a new subscription for `source` (an http(s) address or a local file's full path) under a
    // name of its own (ListNameFor), enabled, never updated. Answers the name; empty, with `problem`
    // in words, when the source is of no supported kind. Fetches nothing: call Update.
    std::string Add(const std::string& source, std::string& problem);

    // Fetches (or copies) the subscription `name` now. True when a new copy is in force; false when
    // it failed (its "State" says why; the installed copy is kept), it has no source, or another
    // update is running.
    bool Update(const std::string& name);
    // Updates every enabled subscription; answers how many were updated.
    int UpdateAll();
    // Updates every due subscription (SubscriptionDue), each failed one at most once per kRetrySeconds.
    int UpdateDue();

    // The lists the subscriptions are among.
    RangeLists& Lists() { return lists_; }

    // Whether an update is running (the download lets window messages run meanwhile).
    bool Busy() const { return busy_; }
    // Stops a running download at its next step; the installed copy is kept.
    void Cancel();

private:
    // Fetches or copies `settings.source` into the lists folder; "" on success, else why not.
    std::string Fetch(const ListSettings& settings, std::size_t& ranges, std::size_t& notUnderstood);
    std::string Copy(const std::string& source, const std::string& destination, std::size_t& ranges,
                     std::size_t& notUnderstood);
    // Why `bytes` cannot be installed as a list ("" when it can), and its ranges.
    static std::string Refusal(const std::string& bytes, std::size_t& ranges, std::size_t& notUnderstood);
    void Say(const std::string& line) {
        if (Report) Report(line);
    }

    RangeLists& lists_;
    platform::HttpTransfer& transfer_;
    platform::FileSystem& files_;
    platform::MessagePump& pump_;
    std::function<std::int64_t()> clock_;
    bool busy_ = false;
    FileDownloader* running_ = nullptr;
    std::map<std::string, std::int64_t> failedAt_;  // when each list's last failed attempt was
};

}  // namespace vantorel
