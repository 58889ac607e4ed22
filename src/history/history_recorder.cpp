/*
 * Turns interceptions into history lines and writes them to history.csv. HistoryRecorder converts
 * each interception with EntryOf, naming its program through two caches. It queues the line until
 * SweepEnded hands the whole sweep to HistoryLog::Append. HistoryLog opens the file on first use
 * and rolls it over past rollBytes_. On any failure it closes the file, so the next Append starts
 * again with Open.
 */
#include "history/history_recorder.h"

#include <chrono>
#include <cstdio>

namespace vantorel {

namespace {

std::string Dotted(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address & 0xFF, (address >> 8) & 0xFF, (address >> 16) & 0xFF,
                  address >> 24);
    return text;
}

std::uint16_t HostPort(std::uint32_t port) {
    // Swaps the two low bytes and ignores the upper ones: 0x5000 gives port 80.
    return static_cast<std::uint16_t>(((port & 0xFF) << 8) | ((port >> 8) & 0xFF));
}

std::string Iso8601(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    auto seconds = floor<std::chrono::seconds>(time);
    auto day = floor<days>(seconds);
    year_month_day date{day};
    hh_mm_ss clock{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

}  // namespace

std::string HistoryPath(const std::string& folder) { return folder + "\\history.csv"; }
std::string PreviousHistoryPath(const std::string& folder) { return folder + "\\history.1.csv"; }

HistoryEntry EntryOf(const Interception& i, std::string program) {
    return HistoryEntry{Iso8601(i.time),        Dotted(i.localAddr), HostPort(i.localPort), Dotted(i.remoteAddr),
                        HostPort(i.remotePort), i.processId,         std::move(program),    AsUtf8(i.Reason())};
}

HistoryLog::HistoryLog(platform::FileSystem& files, std::string folder, std::function<void(const std::string&)> failed,
                       std::uint64_t rollBytes)
    : files_(files), folder_(std::move(folder)), failed_(std::move(failed)), rollBytes_(rollBytes) {}

HistoryLog::~HistoryLog() {
    platform::FileError ignored;
    if (writer_) writer_->Close(ignored);
}

bool HistoryLog::Open(platform::FileError& error) {
    if (!files_.FolderExists(folder_) && !files_.CreateProtectedFolder(folder_, error)) return false;
    const std::string path = HistoryPath(folder_);
    // A size that cannot be read counts as 0, which leads to a header being written below.
    size_ = files_.ReadableSize(path).value_or(0);
    std::string content;
    if (size_ != 0 && files_.ReadAll(path, content) && !content.empty() && content.back() != '\n') {
        // A write cut short by the program's end (the kernel may stop a write between pages when the
        // process is killed): the file is put aside with its cut line last, where no reader takes it
        // for an entry and no new line joins it.
        if (!files_.Replace(path, PreviousHistoryPath(folder_), error)) return false;
        size_ = 0;
    }
    writer_ = files_.OpenAppend(path, error);
    if (!writer_) return false;
    if (size_ != 0) return true;
    const std::string header = std::string(kHistoryHeader) + "\r\n";
    if (!writer_->Write(header, error)) return false;
    size_ = header.size();
    return true;
}

bool HistoryLog::Fail(const std::string& what, const platform::FileError& error) {
    if (writer_) {
        platform::FileError ignored;
        writer_->Close(ignored);
        writer_.reset();
    }
    // Only the first failure after a successful write is reported; Append clears reported_ once a
    // write goes through.
    if (!reported_ && failed_) failed_(what + ": " + error.description);
    reported_ = true;
    return false;
}

bool HistoryLog::Append(const std::string& lines) {
    platform::FileError error;
    const std::string path = HistoryPath(folder_);
    if (!writer_ && !Open(error)) return Fail("cannot write " + path, error);
    // With the default 10,485,760 bytes, a file of 10,485,700 bytes given 100 more is rolled over
    // first; the lines then start a fresh file after its header.
    if (size_ + lines.size() > rollBytes_) {
        writer_->Close(error);
        writer_.reset();
        if (!files_.Replace(path, PreviousHistoryPath(folder_), error))
            return Fail("cannot roll " + path + " over", error);
        if (!Open(error)) return Fail("cannot write " + path, error);
    }
    if (!writer_->Write(lines, error)) return Fail("cannot write " + path, error);
    size_ += lines.size();
    reported_ = false;
    return true;
}

std::string HistoryRecorder::ProgramOf(std::uint32_t pid) {
    // Each id is resolved once per sweep; SweepEnded clears this cache, since ids may be reused
    // between sweeps.
    if (pid == 0) return kUnknownProgram;
    auto known = sweepPrograms_.find(pid);
    if (known != sweepPrograms_.end()) return known->second;
    return sweepPrograms_[pid] = Resolve(pid);
}

std::string HistoryRecorder::Resolve(std::uint32_t pid) {
    std::optional<std::uint64_t> started = processes_.StartTime(pid);
    // A process whose start time cannot be read gives unknown, which is not kept across sweeps.
    if (!started) return kUnknownProgram;
    auto key = std::make_pair(pid, *started);
    auto found = programs_.find(key);
    if (found != programs_.end()) return found->second;
    std::string path = processes_.ProgramPath(pid);
    if (path.empty()) path = kUnknownProgram;
    // Past kMostProcesses the whole cache is emptied rather than trimmed.
    if (programs_.size() >= kMostProcesses) programs_.clear();
    programs_.emplace(key, path);
    return path;
}

// The count goes unused: the line describes the connection alone.
void HistoryRecorder::Intercepted(const Interception& interception, std::int32_t) {
    HistoryEntry entry = EntryOf(interception, ProgramOf(interception.processId));
    pending_ += HistoryCsvLine(entry);
    // Recorded hears the entry at once, before its line reaches the disk at the sweep's end.
    if (Recorded) Recorded(entry);
}

void HistoryRecorder::SweepEnded() {
    sweepPrograms_.clear();
    if (pending_.empty()) return;
    // Append's answer is not checked: the batch is cleared either way, so lines that failed are
    // dropped.
    log_.Append(pending_);
    pending_.clear();
}

}  // namespace vantorel
