/*
 * Keeps the merged range lists in force and keeps each list's settings in the registry. Reload
 * first collects the names stored as disabled and takes a snapshot of file names, sizes and times.
 * It then passes the folder, the allow-list path and those names to LoadLists, keeps the resulting
 * set and reports, hands the set to the enforce callback and sends a text summary to the report
 * callback. ReloadIfChanged compares a fresh snapshot with the one Reload kept, and reloads when
 * there is none yet. Store writes settings without reloading, while SetEnabled and Remove change
 * the registry or the folder and then reload.
 */
#include "subscriptions/range_lists.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>

#include "settings/registry_routines.h"
#include "settings/settings.h"

namespace vantorel {

namespace {

// Value names under each list's own key; Store writes all five and StoredSettings reads them back.
constexpr const char* kEnabledValue = "Enabled";
constexpr const char* kSourceValue = "Source";
constexpr const char* kIntervalValue = "Interval";
constexpr const char* kUpdatedValue = "Updated";
constexpr const char* kListStateValue = "State";

// kListsKey without its closing "\": the key the lists' own keys are below.
std::string ListsRoot() {
    // For example, "X\\Y\\" becomes "X\\Y". Every trailing backslash is stripped, so the result is
    // the same for one or several.
    std::string root = kListsKey;
    while (!root.empty() && root.back() == '\\') root.pop_back();
    return root;
}

// Returns a RegistryRoutines already pointed at the list's subkey under HKLM, ready for KeyExists,
// reads, writes or CreateKey.
RegistryRoutines ListKey(platform::Registry& registry, const std::string& name) {
    RegistryRoutines reg(registry);
    reg.hkey(platform::kHkeyLocalMachine);
    reg.KeyRoot(ListsRoot());
    reg.Subkey(name);
    return reg;
}

// A whole number of a value, "1" as a text or 1 as a DWORD; nothing when it is missing or not one.
std::optional<std::int64_t> ReadNumber(RegistryRoutines& reg, const char* name) {
    // A missing value yields an empty variant and so nothing, which lets callers keep their
    // defaults.
    Variant value = reg.GetRegistryValue(name);
    if (IsEmpty(value)) return std::nullopt;
    // A DWORD value arrives as a 32-bit integer and is taken as it is, without any text parsing.
    if (auto number = std::get_if<std::int32_t>(&value)) return *number;
    std::string text = VariantText(value);
    // Only spaces are trimmed, so " 12 " gives 12 while a tab or other blank makes the parse fail.
    std::size_t begin = text.find_first_not_of(' '), end = text.find_last_not_of(' ');
    // Text that is empty or all spaces has no number.
    if (begin == std::string::npos) return std::nullopt;
    std::int64_t number = 0;
    auto [rest, error] = std::from_chars(text.data() + begin, text.data() + end + 1, number);
    // Any trailing text rejects the whole value: for "12h", from_chars stops at 'h', rest is not
    // the end, and the result is nothing. A leading '-' parses, so "-3" gives -3, and the callers
    // then reject it.
    if (error != std::errc() || rest != text.data() + end + 1) return std::nullopt;
    return number;
}

// The ".part" match is case-sensitive, so "a.PART" counts as a list file.
bool IsPart(const std::string& name) { return name.size() >= 5 && name.compare(name.size() - 5, 5, ".part") == 0; }

}  // namespace

// A comma goes before each digit that has a multiple of three digits after it. For 218004 (six
// digits), i=3 leaves 3 digits, giving "218,004". For 1000, i=1 leaves 3, giving "1,000". Numbers
// below 1000 get no comma.
std::string GroupThousands(std::uint64_t number) {
    std::string digits = std::to_string(number), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

std::string Counted(std::uint64_t number, const char* one, const char* many) {
    // Only exactly 1 takes the singular, so 0 gives "0 ranges".
    return GroupThousands(number) + " " + (number == 1 ? one : many);
}

bool RangeLists::IsListName(const std::string& name) {
    // This is the one check that guards every path join and registry subkey built from a name. A
    // name of spaces only still passes.
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

RangeLists::RangeLists(platform::Registry& registry, platform::FileSystem& files, std::string programFolder,
                       std::function<void(std::shared_ptr<const ListSet>)> enforce,
                       std::function<void(const std::string&)> report)
    : registry_(registry),
      files_(files),
      programFolder_(std::move(programFolder)),
      enforce_(std::move(enforce)),
      report_(std::move(report)) {}

std::string RangeLists::ListsFolder() const { return programFolder_ + "\\" + kListsFolderName; }
std::string RangeLists::PathOf(const std::string& name) const { return ListsFolder() + "\\" + name; }
std::string RangeLists::AllowPath() const { return programFolder_ + "\\" + kAllowListName; }

// The snapshot has three sources: files of the lists folder, the allow-list found
// case-insensitively among the program folder's files, and the names stored as disabled.
std::vector<RangeLists::FileState> RangeLists::TakeSnapshot() {
    std::vector<FileState> files;
    for (const platform::FolderEntry& entry : files_.ListFolder(ListsFolder()))
        if (!entry.folder && !IsPart(entry.name)) files.push_back({entry.name, entry.size, entry.modified, false, false});
    for (const platform::FolderEntry& entry : files_.ListFolder(programFolder_))
        if (!entry.folder && EqualsIgnoringCase(entry.name, kAllowListName))
            files.push_back({entry.name, entry.size, entry.modified, true, false});
    for (const ListSettings& list : StoredSettings())
        if (!list.enabled) files.push_back({list.name, 0, 0, false, true});
    // Sorting by (allowList, disabled, name) gives a fixed order whatever order the folder listing
    // came in, so == in ReloadIfChanged compares like with like. Folder files come first, then
    // disabled names, then the allow-list.
    std::sort(files.begin(), files.end(), [](const FileState& a, const FileState& b) {
        return std::tie(a.allowList, a.disabled, a.name) < std::tie(b.allowList, b.disabled, b.name);
    });
    return files;
}

// Both counts are 0 until the first Reload has set inForce_.
std::size_t RangeLists::RangesInForce() const { return inForce_ ? inForce_->Blocked().size() : 0; }
std::uint64_t RangeLists::AddressesInForce() const { return inForce_ ? inForce_->Blocked().Addresses() : 0; }

void RangeLists::Reload() {
    std::vector<std::string> disabled;
    // The disabled names are read from the registry on each reload, so SetEnabled takes effect
    // through this Reload.
    for (const ListSettings& list : StoredSettings())
        if (!list.enabled) disabled.push_back(list.name);
    // Taken before the files are read: a file that changes while they are read is read again.
    snapshot_ = TakeSnapshot();
    std::vector<ListReport> reports;
    std::shared_ptr<const ListSet> set = LoadLists(files_, ListsFolder(), AllowPath(), disabled, reports);
    // inForce_ is assigned a copy before set is moved into enforce_, so the counts below still see
    // the set.
    inForce_ = set;
    reports_ = std::move(reports);
    if (enforce_) enforce_(std::move(set));
    if (!report_) return;
    std::string text;
    for (const ListReport& report : reports_) {
        text += "Lists: " + report.name + ": ";
        // A line reads, for example, "Lists: a.txt: 1 range, 0 lines not understood". A disabled
        // list shows only "disabled", and an unread one shows its problem.
        if (!report.enabled) text += "disabled";
        else if (!report.read) text += "not read: " + report.problem;
        else
            text += Counted(report.ranges, "range", "ranges") + ", " +
                    Counted(report.linesNotUnderstood, "line", "lines") + " not understood";
        text += "\n";
    }
    text += "Lists in force: " + Counted(RangesInForce(), "range", "ranges") + ", " +
            Counted(AddressesInForce(), "address", "addresses") + "\n";
    report_(text);
}

bool RangeLists::ReloadIfChanged() {
    // With no snapshot yet, this always reloads, so the first timer call does the first reading.
    if (snapshot_ && TakeSnapshot() == *snapshot_) return false;
    Reload();
    return true;
}

ListSettings RangeLists::StoredSettings(const std::string& name) {
    ListSettings list;
    list.name = name;
    RegistryRoutines reg = ListKey(registry_, name);
    // Without a key the defaults stand: enabled, no source, 24 hours, never updated, no state.
    if (!reg.KeyExists()) return list;
    // Any nonzero number enables the list, and a value that is not a number keeps the default of
    // enabled.
    if (auto enabled = ReadNumber(reg, kEnabledValue)) list.enabled = *enabled != 0;
    list.source = VariantText(reg.GetRegistryValue(kSourceValue, std::string()));
    // Only 1 to 8760 hours (24 * 365) is taken; 0, negative or larger values keep the 24-hour
    // default.
    if (auto hours = ReadNumber(reg, kIntervalValue); hours && *hours > 0 && *hours <= 24 * 365)
        list.intervalHours = static_cast<std::uint32_t>(*hours);
    // 0 or a negative time keeps lastUpdate at 0, meaning never.
    if (auto updated = ReadNumber(reg, kUpdatedValue); updated && *updated > 0) list.lastUpdate = *updated;
    list.state = VariantText(reg.GetRegistryValue(kListStateValue, std::string()));
    return list;
}

std::vector<ListSettings> RangeLists::StoredSettings() {
    std::vector<ListSettings> lists;
    RegistryRoutines reg(registry_);
    Collection<std::string> names = reg.EnumRegistryKeys(platform::kHkeyLocalMachine, ListsRoot());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (IsListName(names[i])) lists.push_back(StoredSettings(names[i]));
    return lists;
}

std::vector<ListSettings> RangeLists::Settings() {
    std::vector<ListSettings> lists = StoredSettings();
    // Folder files without a key are added with default settings, matched case-insensitively
    // against stored names. Snapshot entries for disabled lists and the allow-list are skipped,
    // since the former are stored already.
    for (const FileState& file : TakeSnapshot()) {
        if (file.allowList || file.disabled) continue;
        auto stored = std::find_if(lists.begin(), lists.end(),
                                   [&](const ListSettings& list) { return EqualsIgnoringCase(list.name, file.name); });
        if (stored != lists.end()) continue;
        ListSettings plain;
        plain.name = file.name;
        lists.push_back(std::move(plain));
    }
    // The name order is a byte comparison, so upper-case names sort before lower-case ones.
    std::sort(lists.begin(), lists.end(), [](const ListSettings& a, const ListSettings& b) { return a.name < b.name; });
    return lists;
}

void RangeLists::Store(const ListSettings& settings) {
    if (!IsListName(settings.name)) return;
    RegistryRoutines reg = ListKey(registry_, settings.name);
    if (!reg.KeyExists()) reg.CreateKey();
    // Every value is written as text, including the numbers, and ReadNumber parses them back on
    // its text path.
    reg.SetRegistryValue(kEnabledValue, std::string(settings.enabled ? "1" : "0"), platform::kRegSz);
    reg.SetRegistryValue(kSourceValue, settings.source, platform::kRegSz);
    reg.SetRegistryValue(kIntervalValue, std::to_string(settings.intervalHours), platform::kRegSz);
    reg.SetRegistryValue(kUpdatedValue, std::to_string(settings.lastUpdate), platform::kRegSz);
    reg.SetRegistryValue(kListStateValue, settings.state, platform::kRegSz);
}

void RangeLists::SetEnabled(const std::string& name, bool enabled) {
    if (!IsListName(name)) return;
    // Settings are read first so that only "Enabled" changes. A file without a key gets one
    // holding the defaults.
    ListSettings list = StoredSettings(name);
    list.enabled = enabled;
    Store(list);
    Reload();
}

void RangeLists::Remove(const std::string& name) {
    if (!IsListName(name)) return;
    // The file goes first, then the settings, and the Reload afterwards drops the list from the
    // set in force.
    files_.Delete(PathOf(name));
    ListKey(registry_, name).DeleteKey(name);
    Reload();
}

}  // namespace vantorel
