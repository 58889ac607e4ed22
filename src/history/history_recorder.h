// The record of interceptions on disk: every teardown the guard accepted becomes one CSV line of
// history.csv (kHistoryHeader first when the file is new) in the history folder, which is created
// for an administrator's data when missing. At 10 MB the file rolls over to history.1.csv, the one
// previous file kept.
//
// The lines of one sweep go to the file together when it ends, in one write at the file's end, so a
// crash leaves each line whole or absent; should a write still be cut short, the next start puts
// that file aside as the previous one, its cut line last (never read as an entry). Recording never holds the guard up:
// a full or failing disk is told once through `failed` (again only after a write has gone through since), the lines are
// dropped, and the next ones are tried afresh. The program of a connection is resolved only for the
// rows torn down, once per process: by its id and its start time, since a new process may get an
// old one's id (within one sweep, whose rows were all read at once, the id alone names it).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "guard/interception.h"
#include "history/history_entry.h"
#include "platform/file_system.h"
#include "platform/processes.h"

namespace vantorel {

inline constexpr std::uint64_t kHistoryRollBytes = 10 * 1024 * 1024;

// "C:\ProgramData\Vantorel" holds "history.csv" and "history.1.csv".
std::string HistoryPath(const std::string& folder);
std::string PreviousHistoryPath(const std::string& folder);

// The entry of one interception: time in ISO 8601 UTC, addresses dotted, ports in host order.
HistoryEntry EntryOf(const Interception& interception, std::string program);

class HistoryLog {
public:
    HistoryLog(platform::FileSystem& files, std::string folder, std::function<void(const std::string&)> failed,
               std::uint64_t rollBytes = kHistoryRollBytes);
    HistoryLog(const HistoryLog&) = delete;
    HistoryLog& operator=(const HistoryLog&) = delete;
    ~HistoryLog();

    // Appends `lines` (whole, each with its line end) in one write; false when they could not be
    // written.
    bool Append(const std::string& lines);

private:
    bool Open(platform::FileError& error);
    bool Fail(const std::string& what, const platform::FileError& error);

    platform::FileSystem& files_;
    std::string folder_;
    std::function<void(const std::string&)> failed_;
    std::uint64_t rollBytes_;
    std::unique_ptr<platform::FileWriter> writer_;
    std::uint64_t size_ = 0;  // of the open file
    bool reported_ = false;
};

class HistoryRecorder final : public InterceptionObserver {
public:
    HistoryRecorder(platform::Processes& processes, HistoryLog& log) : processes_(processes), log_(log) {}
    ~HistoryRecorder() override { SweepEnded(); }

    // The interception's line waits for the end of its sweep.
    void Intercepted(const Interception& interception, std::int32_t count) override;
    // Writes the sweep's lines.
    void SweepEnded() override;

    // Hears each entry as it is recorded (the open history window shows it at once).
    std::function<void(const HistoryEntry&)> Recorded;

    // The program process `pid` runs, or kUnknownProgram when there is no owner or no such process.
    std::string ProgramOf(std::uint32_t pid);

private:
    std::string Resolve(std::uint32_t pid);

    static constexpr std::size_t kMostProcesses = 4096;  // beyond this, the paths are looked up afresh

    platform::Processes& processes_;
    HistoryLog& log_;
    std::map<std::pair<std::uint32_t, std::uint64_t>, std::string> programs_;  // by id and start time
    std::map<std::uint32_t, std::string> sweepPrograms_;                       // by id, in this sweep
    std::string pending_;                                                      // this sweep's lines
};

}  // namespace vantorel
