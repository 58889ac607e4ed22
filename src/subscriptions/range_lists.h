// The range lists in force: the files of the lists folder and the allow-list, read, merged and put
// in force through the guard's one way to replace what it enforces, again whenever a file, the
// allow-list or a list's settings change (no restart). Each list's settings live in the registry
// (HKLM "SOFTWARE\Vantorel\Lists\<file name>"): whether it is enabled and, for a subscription, its
// source and schedule. What the last reading gave is kept for the "Lists" view and written to
// standard output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lists/list_set.h"
#include "platform/file_system.h"
#include "platform/registry.h"

namespace vantorel {

inline constexpr const char* kListsKey = "SOFTWARE\\Vantorel\\Lists\\";
inline constexpr std::uint32_t kDefaultIntervalHours = 24;

// One list's stored settings. A plain file dropped into the folder has none until the user changes
// one: it is enabled and has no source.
struct ListSettings {
    std::string name;                     // the file's name in the lists folder
    bool enabled = true;                  // "Enabled"
    std::string source;                   // "Source": a URL or a local file's full path; empty: none
    std::uint32_t intervalHours = kDefaultIntervalHours;  // "Interval"
    std::int64_t lastUpdate = 0;          // "Updated": seconds since 1970 (UTC); 0: never
    std::string state;                    // "State": what the last update did, in words
};

// 218004 as "218,004"; Counted(1, "range", "ranges") as "1 range", of 218004 as "218,004 ranges".
std::string GroupThousands(std::uint64_t number);
std::string Counted(std::uint64_t number, const char* one, const char* many);

class RangeLists {
public:
    // `programFolder` holds "lists" and "allow.txt"; `enforce` puts a built set in force (the
    // guard's one replace path); `report` takes what is written to standard output.
    RangeLists(platform::Registry& registry, platform::FileSystem& files, std::string programFolder,
               std::function<void(std::shared_ptr<const ListSet>)> enforce,
               std::function<void(const std::string&)> report);

    // Reads every enabled list and the allow-list, puts the result in force and reports it.
    void Reload();
    // Reloads when the folder's files or the allow-list changed since the last reading (names, sizes,
    // times), or a list was enabled or disabled in the registry; called on a timer. True when it
    // reloaded.
    bool ReloadIfChanged();

    // The last reading's reports (one per file, then the allow-list), and what is in force.
    const std::vector<ListReport>& Reports() const { return reports_; }
    std::size_t RangesInForce() const;
    std::uint64_t AddressesInForce() const;

    // Stored settings of every list: the folder's files and the subscriptions not yet downloaded.
    std::vector<ListSettings> Settings();
    // Stores one list's settings.
    void Store(const ListSettings& settings);
    // Enables or disables a list and reloads.
    void SetEnabled(const std::string& name, bool enabled);
    // Deletes a list's file and its settings, and reloads.
    void Remove(const std::string& name);

    std::string ListsFolder() const;   // programFolder + "\lists"
    std::string PathOf(const std::string& name) const;  // ListsFolder() + "\" + name
    std::string AllowPath() const;     // programFolder + "\allow.txt"

    // Whether `name` can name a file of the lists folder (and its settings' key): not empty, no
    // folder separators, no drive, not "." or "..". The changing calls ignore any other name.
    static bool IsListName(const std::string& name);

private:
    // What the change check compares: each list file (".part" files left out), the allow-list and
    // the names of the lists stored as disabled.
    struct FileState {
        std::string name;
        std::uint64_t size = 0;
        std::int64_t modified = 0;
        bool allowList = false;
        bool disabled = false;
        bool operator==(const FileState&) const = default;
    };
    std::vector<FileState> TakeSnapshot();
    ListSettings StoredSettings(const std::string& name);
    std::vector<ListSettings> StoredSettings();  // of every list with a key


    platform::Registry& registry_;
    platform::FileSystem& files_;
    std::string programFolder_;
    std::function<void(std::shared_ptr<const ListSet>)> enforce_;
    std::function<void(const std::string&)> report_;
    std::vector<ListReport> reports_;
    std::shared_ptr<const ListSet> inForce_;
    std::optional<std::vector<FileState>> snapshot_;  // of the last reading; none before the first
};

}  // namespace vantorel
