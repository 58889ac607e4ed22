/*
 * Keeps subscribed range lists current. Update is the single entry: it looks up the stored
 * settings, calls Fetch, which copies a local file (Copy) or drives a FileDownloader, and both
 * paths check the new bytes with Refusal before they replace the installed copy. The outcome is
 * then written back to the list's settings, followed by Reload on success and the Changed event.
 * `busy_` refuses a second update while one runs, `running_` lets Cancel reach the live download,
 * and `failedAt_` holds back retries in UpdateDue. The free functions classify sources, derive
 * file names and decide when a subscription is due.
 */
#include "subscriptions/list_subscriptions.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <memory>
#include <optional>
#include <utility>

#include "download/file_downloader.h"
#include "lists/list_file.h"
#include "settings/collection.h"

namespace vantorel {

namespace {

// A download's message made one line ("...response:\r\rHTTP/1.1 404 Not Found\r").
std::string OneLine(const std::string& text) {
    // Each run of CR, LF and tab becomes one space and a leading run is dropped;
    // "response:\r\rHTTP/1.1 404 Not Found\r" becomes "response: HTTP/1.1 404 Not Found" once the
    // trailing blank is trimmed.
    std::string line;
    for (char c : text) {
        const bool blank = c == '\r' || c == '\n' || c == '\t';
        if (blank && (line.empty() || line.back() == ' ')) continue;
        line += blank ? ' ' : c;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '.')) line.pop_back();
    return line;
}

bool IsReservedDeviceName(const std::string& name) {
    // Only the part before the first dot counts, with trailing blanks removed, so "con.txt", "CON
    // .log" and "lpt1.txt" all match; "com3" matches but "com10" does not, since it has more than
    // four characters.
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    for (const char* device : {"con", "prn", "aux", "nul"})
        if (EqualsIgnoringCase(base, device)) return true;
    return base.size() == 4 && (EqualsIgnoringCase(base.substr(0, 3), "com") || EqualsIgnoringCase(base.substr(0, 3), "lpt")) &&
           base[3] >= '0' && base[3] <= '9';
}

// The steps run in order: replace disallowed characters, trim dots and blanks at both ends, cut to
// 64 characters, trim again because the cut can leave a trailing dot or blank, then apply the
// fallback, the device prefix and the ".part" guard.
std::string Sanitise(const std::string& raw) {
    std::string name;
    for (char c : raw) {
        // The byte goes through unsigned char because std::isalnum needs a non-negative value;
        // bytes above 0x7F, such as UTF-8 sequences, become "_".
        const auto u = static_cast<unsigned char>(c);
        const bool kept = std::isalnum(u) || c == '.' || c == '-' || c == '_' || c == ' ' || c == '(' || c == ')' ||
                          c == '+' || c == '[' || c == ']';
        name += kept ? c : '_';
    }
    auto trimmed = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && trimmed(name.back())) name.pop_back();
    std::size_t lead = 0;
    while (lead < name.size() && trimmed(name[lead])) ++lead;
    name.erase(0, lead);
    if (name.size() > 64) name.resize(64);
    while (!name.empty() && trimmed(name.back())) name.pop_back();
    if (name.empty()) name = "list";
    // "nul.txt" becomes "list-nul.txt", whose part before the dot, "list-nul", is no longer
    // reserved.
    if (IsReservedDeviceName(name)) name = "list-" + name;
    // "a.PART" becomes "a.PART_", so no list name ends the way the partial copies beside the
    // installed lists do.
    if (name.size() >= 5 && EqualsIgnoringCase(name.substr(name.size() - 5), ".part")) name += "_";
    return name;
}

std::int64_t SystemClock() { return static_cast<std::int64_t>(std::time(nullptr)); }

}  // namespace

SourceKind KindOfSource(const std::string& source) {
    // A control character anywhere rejects the source before any scheme is tried.
    for (char c : source)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return SourceKind::Unsupported;
    for (const auto& [scheme, kind] : {std::pair<const char*, SourceKind>{"https://", SourceKind::Https},
                                       std::pair<const char*, SourceKind>{"http://", SourceKind::Http}}) {
        const std::string prefix = scheme;
        if (!EqualsIgnoringCase(std::string_view(source).substr(0, prefix.size()), prefix)) continue;
        const std::string rest = source.substr(prefix.size());
        const std::size_t hostEnd = rest.find_first_of("/?#");
        const std::string host = rest.substr(0, hostEnd);
        if (host.empty() || host[0] == ':' || host[0] == '@' || source.find(' ') != std::string::npos)
            return SourceKind::Unsupported;
        return kind;
    }
    // A drive path needs a letter, ":", a backslash and at least one more character, so "C:\"
    // alone and "C:/x" are both refused.
    const bool drive = source.size() > 3 && std::isalpha(static_cast<unsigned char>(source[0])) && source[1] == ':' &&
                       source[2] == '\\';
    const bool share = source.size() > 2 && source[0] == '\\' && source[1] == '\\';
    return drive || share ? SourceKind::LocalFile : SourceKind::Unsupported;
}

std::string ListNameFor(const std::string& source, const std::vector<std::string>& taken) {
    std::string path = source;
    const SourceKind kind = KindOfSource(source);
    if (kind == SourceKind::Http || kind == SourceKind::Https) {
        path = path.substr(path.find("//") + 2);
        path = path.substr(0, path.find_first_of("?#"));
        const std::size_t slash = path.find('/');
        path = slash == std::string::npos ? "" : path.substr(slash);
    }
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
    const std::size_t last = path.find_last_of("/\\");
    const std::string name = Sanitise(last == std::string::npos ? path : path.substr(last + 1));

    auto isTaken = [&](const std::string& candidate) {
        return std::any_of(taken.begin(), taken.end(),
                           [&](const std::string& t) { return EqualsIgnoringCase(t, candidate); });
    };
    if (!isTaken(name)) return name;
    // The stem ends at the first dot after index 0, so "level1.p2p.gz" tries "level1-2.p2p.gz",
    // then "level1-3.p2p.gz"; the loop ends because `taken` is finite.
    const std::size_t dot = name.find('.', 1);
    const std::string stem = name.substr(0, dot), extension = dot == std::string::npos ? "" : name.substr(dot);
    for (int n = 2;; ++n) {
        std::string candidate = stem + "-" + std::to_string(n) + extension;
        if (!isTaken(candidate)) return candidate;
    }
}

bool SubscriptionDue(const ListSettings& settings, std::int64_t now) {
    if (!settings.enabled || settings.source.empty()) return false;
    // A lastUpdate of zero or less means never updated, which is due at once.
    if (settings.lastUpdate <= 0) return true;
    const std::int64_t hours = settings.intervalHours == 0 ? kDefaultIntervalHours : settings.intervalHours;
    // With intervalHours 24 and lastUpdate 1000, the list is due from now = 87400; a clock set
    // back before lastUpdate gives a negative difference, which is not due.
    return now - settings.lastUpdate >= hours * 3600;
}

ListSubscriptions::ListSubscriptions(RangeLists& lists, platform::HttpTransfer& transfer, platform::FileSystem& files,
                                     platform::MessagePump& pump, std::function<std::int64_t()> clock)
    : lists_(lists), transfer_(transfer), files_(files), pump_(pump), clock_(clock ? std::move(clock) : SystemClock) {}

std::string ListSubscriptions::Add(const std::string& source, std::string& problem) {
    if (KindOfSource(source) == SourceKind::Unsupported) {
        problem = "\"" + source + "\" is neither an http:// or https:// address nor a local file's full path.";
        return "";
    }
    // Every stored list's name is taken, so a subscription never reuses the file name of a list
    // already present.
    std::vector<std::string> taken;
    for (const ListSettings& list : lists_.Settings()) taken.push_back(list.name);
    ListSettings settings;
    settings.name = ListNameFor(source, taken);
    settings.source = source;
    settings.state = "Not downloaded yet";
    lists_.Store(settings);
    Say("List " + settings.name + " subscribed to " + source + "\n");
    return settings.name;
}

// `ranges` and `notUnderstood` are set only when the bytes are accepted; a refusal leaves the
// caller's values unchanged.
std::string ListSubscriptions::Refusal(const std::string& bytes, std::size_t& ranges, std::size_t& notUnderstood) {
    ParsedList list;
    std::string problem;
    if (!ReadListFile(bytes, list, problem)) return problem.empty() ? "it is not a list in a known format" : problem;
    if (list.ranges.empty()) return "it holds no ranges";
    ranges = list.ranges.size();
    notUnderstood = list.linesNotUnderstood;
    return "";
}

std::string ListSubscriptions::Copy(const std::string& source, const std::string& destination, std::size_t& ranges,
                                    std::size_t& notUnderstood) {
    // The size is checked before reading, so an oversized file is never loaded into memory; the
    // message shows 256 MB as kMaxListBytes shifted right by 20.
    std::optional<std::uint64_t> size = files_.ReadableSize(source);
    if (!size) return "the file " + source + " cannot be read";
    if (*size > kMaxListBytes) return "the file is larger than " + std::to_string(kMaxListBytes >> 20) + " MB";
    std::string bytes;
    if (!files_.ReadAll(source, bytes)) return "the file " + source + " cannot be read";
    // The bytes are checked before anything is written, so a bad source never touches the lists
    // folder.
    if (std::string refusal = Refusal(bytes, ranges, notUnderstood); !refusal.empty()) return refusal;

    platform::FileError error;
    const std::string folder = lists_.ListsFolder();
    if (!files_.FolderExists(folder) && !files_.CreateFolder(folder, error)) return OneLine(error.description);
    const std::string partial = FileDownloader::PartialPath(destination);
    std::unique_ptr<platform::FileWriter> writer = files_.CreateNew(partial, error);
    bool written = writer && writer->Write(bytes, error);
    // Close runs even when Write failed, because it comes first in the &&; a failed close, such as
    // a last flush, also counts as a failure.
    if (writer) written = writer->Close(error) && written;
    // The writer is destroyed before Replace or Delete act on the partial file.
    writer.reset();
    if (written && files_.Replace(partial, destination, error)) return "";
    // A leftover partial copy is removed; the destination has not been touched on this path.
    if (files_.FileExists(partial)) files_.Delete(partial);
    return OneLine(error.description.empty() ? "the copy could not be written" : error.description);
}

std::string ListSubscriptions::Fetch(const ListSettings& settings, std::size_t& ranges, std::size_t& notUnderstood) {
    const std::string destination = lists_.PathOf(settings.name);
    const SourceKind kind = KindOfSource(settings.source);
    if (kind == SourceKind::LocalFile) return Copy(settings.source, destination, ranges, notUnderstood);
    if (kind == SourceKind::Unsupported) return "its source is not an http(s) address or a local file";

    // The downloader lives only for this call; `running_` points to it while DownloadFile runs, so
    // a Cancel arriving through the message pump reaches it, and it is cleared before the
    // downloader goes out of scope.
    FileDownloader downloader(transfer_, files_, pump_);
    std::string failure;
    // Only the first error message is kept, flattened to one line.
    downloader.DownloadErrors = [&failure](const std::string& message) {
        if (failure.empty()) failure = OneLine(message);
    };
    // Returns "" for an announced size up to kMaxListBytes, otherwise the reason for refusing it.
    downloader.CheckSize = [](std::uint64_t announced) -> std::string {
        if (announced <= kMaxListBytes) return "";
        return "the server announced " + std::to_string(announced) + " bytes, more than a list can be";
    };
    // The partial file is read back and checked with Refusal, which also fills `ranges` and
    // `notUnderstood` for the report.
    downloader.CheckFile = [this, &ranges, &notUnderstood](const std::string& partial) -> std::string {
        std::string bytes;
        if (!files_.ReadAll(partial, bytes)) return "the downloaded file could not be read back";
        return Refusal(bytes, ranges, notUnderstood);
    };
    running_ = &downloader;
    const bool done = downloader.DownloadFile(settings.source, destination);
    running_ = nullptr;
    if (done) return "";
    // A failed download that reported no error message is reported as cancelled.
    return failure.empty() ? "the download was cancelled" : failure;
}

bool ListSubscriptions::Update(const std::string& name) {
    // Fetch lets window messages run, so a timer or menu command can call Update again while one
    // update is still running; `busy_` refuses that nested call.
    if (busy_) return false;
    std::vector<ListSettings> all = lists_.Settings();
    auto found = std::find_if(all.begin(), all.end(), [&](const ListSettings& s) { return s.name == name; });
    if (found == all.end() || found->source.empty()) return false;
    // A copy is taken so the state and lastUpdate set below are stored over the settings as they
    // were read.
    ListSettings settings = *found;

    busy_ = true;
    std::size_t ranges = 0, notUnderstood = 0;
    const std::string failure = Fetch(settings, ranges, notUnderstood);
    // `busy_` is cleared before Store, Reload and Changed run, so a handler of Changed may start
    // another update.
    busy_ = false;

    if (failure.empty()) {
        failedAt_.erase(name);
        // lastUpdate moves only on success, so a failing list stays due and only `failedAt_`
        // spaces out its retries.
        settings.lastUpdate = clock_();
        std::string what = Counted(ranges, "range", "ranges");
        if (notUnderstood > 0) what += ", " + Counted(notUnderstood, "line", "lines") + " not understood";
        settings.state = "Updated: " + what;
        lists_.Store(settings);
        Say("List " + name + " updated from " + settings.source + ": " + what + "\n");
        // Reload comes after Store, so the new copy and its recorded state are in force together.
        lists_.Reload();
    } else {
        failedAt_[name] = clock_();
        // Checks whether an installed copy exists, so the state can say the old copy still
        // applies.
        const bool installed = files_.FileExists(lists_.PathOf(name));
        settings.state = "Not updated: " + failure + (installed ? "; the copy in force is kept" : "");
        lists_.Store(settings);
        Say("List " + name + " not updated from " + settings.source + ": " + failure + "\n");
    }
    if (Changed) Changed();
    return failure.empty();
}

int ListSubscriptions::UpdateAll() {
    int updated = 0;
    for (const ListSettings& settings : lists_.Settings())
        if (settings.enabled && !settings.source.empty() && Update(settings.name)) ++updated;
    return updated;
}

int ListSubscriptions::UpdateDue() {
    if (busy_) return 0;
    const std::int64_t now = clock_();
    int updated = 0;
    for (const ListSettings& settings : lists_.Settings()) {
        if (!SubscriptionDue(settings, now)) continue;
        auto failed = failedAt_.find(settings.name);
        // A failure at 1000 skips the list at now = 2000 (1000 seconds is under kRetrySeconds) and
        // retries it at 4600; a failure time later than now, after the clock moved back, does not
        // hold the list back.
        if (failed != failedAt_.end() && now - failed->second < kRetrySeconds && now >= failed->second) continue;
        if (Update(settings.name)) ++updated;
    }
    return updated;
}

void ListSubscriptions::Cancel() {
    // Does nothing when no download is running; a local copy has no download to stop.
    if (running_ != nullptr) running_->Cancel();
}

}  // namespace vantorel
