// The interception history under a flood: 10,000 interceptions a second for 10 s (550 accepted
// teardowns in every 55 ms sweep, among 1,000 unlisted rows, owned by 8 real processes in turn)
// through the real recorder into a real file under /tmp. Reports:
//  - the sweep's duration, p50 and p99, without and with recording, and the recording's cost;
//  - that the file holds every interception, and that a program killed (SIGKILL) in the middle of
//    the flood, 20 times over, leaves the file of whole lines only;
//  - the resident memory before and after the recorded run;
//  - how many times each process's program path was read (once is the aim).
// Run by hand (not a test): build/native/history_bench [folder under /tmp].
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "guard/sweep.h"
#include "history/history_recorder.h"
#include "platform/linux/processes_linux.h"

namespace {

using namespace vantorel;
using Clock = std::chrono::steady_clock;

// Each fetch gives 550 listed rows and 1,000 unlisted ones. Every listed row's owner is one of the
// 8 child processes.
constexpr int kListedPerSweep = 550, kUnlistedRows = 1000, kProcesses = 8;
constexpr auto kPeriod = std::chrono::milliseconds(55);
// At one sweep per 55 ms, a 10 s run makes about 182 sweeps, and 550 interceptions each adds up to
// about 10,000 a second.
constexpr auto kRun = std::chrono::seconds(10);
constexpr std::uint32_t kListedAddress = 0x04030201;  // 1.2.3.4

// Takes the path by value and swaps every backslash for a slash, so a Windows-style name becomes a
// path on this machine.
std::string Posix(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// Files of this machine under the Windows names the log uses ("\" read as "/").
class PosixFiles final : public platform::FileSystem {
public:
    class Appender final : public platform::FileWriter {
    public:
        // Owns the descriptor: it is closed by Close or, failing that, by the destructor.
        explicit Appender(int fd) : fd_(fd) {}
        ~Appender() override {
            if (fd_ >= 0) ::close(fd_);
        }
        bool Write(const std::string& data, platform::FileError& error) override {
            // A short write counts as a failure, and errno is carried in the error.
            if (::write(fd_, data.data(), data.size()) == static_cast<ssize_t>(data.size())) return true;
            error = {errno, "write failed"};
            return false;
        }
        bool Close(platform::FileError&) override {
            ::close(fd_);
            // Setting -1 stops the destructor from closing the descriptor a second time.
            fd_ = -1;
            return true;
        }

    private:
        int fd_;
    };

    bool Exists(const std::string& path) override { return ::access(Posix(path).c_str(), F_OK) == 0; }
    bool FileExists(const std::string& path) override { return Exists(path); }
    bool FolderExists(const std::string& path) override { return Exists(path); }
    bool ReadAll(const std::string& path, std::string& content) override {
        std::ifstream in(Posix(path), std::ios::binary);
        if (!in) return false;
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    }
    std::optional<std::uint64_t> ReadableSize(const std::string& path) override {
        struct stat s;
        if (::stat(Posix(path).c_str(), &s) != 0) return std::nullopt;
        return static_cast<std::uint64_t>(s.st_size);
    }
    bool CreateFolder(const std::string& path, platform::FileError& error) override {
        if (::mkdir(Posix(path).c_str(), 0755) == 0) return true;
        error = {errno, "mkdir failed"};
        return false;
    }
    // This file system makes no new files; only OpenAppend gives a writer.
    std::unique_ptr<platform::FileWriter> CreateNew(const std::string&, platform::FileError&) override {
        return nullptr;
    }
    std::unique_ptr<platform::FileWriter> OpenAppend(const std::string& path, platform::FileError& error) override {
        // O_APPEND puts each write at the current end of the file, and O_CREAT creates a missing
        // file with mode 0644.
        int fd = ::open(Posix(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) error = {errno, "open failed"};
        return fd < 0 ? nullptr : std::make_unique<Appender>(fd);
    }
    bool Replace(const std::string& from, const std::string& to, platform::FileError& error) override {
        if (::rename(Posix(from).c_str(), Posix(to).c_str()) == 0) return true;
        error = {errno, "rename failed"};
        return false;
    }
    bool Delete(const std::string& path) override { return ::unlink(Posix(path).c_str()) == 0; }
    // Always reports failure and leaves the three outputs unset.
    bool QueryDiskFreeSpace(const std::string&, std::uint32_t&, std::uint32_t&, std::uint32_t&) override {
        return false;
    }
};

// 550 listed rows among 1,000 unlisted ones at every fetch; the owners taken in turn from `pids`.
class FloodTable final : public platform::ConnectionTable {
public:
    explicit FloodTable(std::vector<std::uint32_t> pids) : pids_(std::move(pids)) {}
    std::uint32_t Fetch(std::vector<platform::TcpConnection>& rows) override {
        rows.clear();
        for (int i = 0; i < kListedPerSweep + kUnlistedRows; ++i) {
            // Even indices below 1,100 are listed, which is 550 rows. The odd indices below 1,100
            // and all of 1,100 to 1,549 are unlisted, 1,000 rows in all. The row index also serves
            // as each row's local port, so rows differ.
            bool listed = i % 2 == 0 && i / 2 < kListedPerSweep;
            rows.push_back({platform::kTcpStateEstablished, 0x0100007F, static_cast<std::uint32_t>(i),
                            listed ? kListedAddress : 0x09090909u, 0xBB01,
                            listed ? pids_[(next_++) % pids_.size()] : 0});
        }
        return platform::kNoError;
    }
    // Every teardown succeeds, so each listed row counts as accepted on every sweep.
    std::uint32_t TearDown(const platform::TcpConnection&) override { return platform::kNoError; }

private:
    std::vector<std::uint32_t> pids_;
    std::size_t next_ = 0;
};

class IdlePump final : public platform::MessagePump {
public:
    bool PumpMessages() override { return true; }
};

// The real processes, counting reads of each program path.
class CountingProcesses final : public platform::Processes {
public:
    std::optional<std::uint64_t> StartTime(std::uint32_t pid) override { return real.StartTime(pid); }
    std::string ProgramPath(std::uint32_t pid) override {
        // Counted before forwarding, so every request is recorded, even for a pid whose path
        // cannot be read.
        ++reads[pid];
        return real.ProgramPath(pid);
    }
    linux_platform::LinuxProcesses real;
    std::map<std::uint32_t, int> reads;
};

// The number after "VmRSS:" in /proc/self/status, in kB, or -1 when that field is not found.
long RssKb() {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:" && status >> word) return std::stol(word);
    return -1;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Takes the sorted value at the floor of p × (n − 1). With 182 values and p = 0.99, that is
    // index 179. An empty vector gives 0. The vector is taken by value, so the caller's order is
    // kept.
    return values.empty() ? 0 : values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

// Sweeps every 55 ms for 10 s, each followed by `ended` (the guard's end of a sweep); the
// duration of each, in ms.
template <typename Ended>
std::vector<double> Run(ConnectionSweep& sweep, Ended ended, std::uint64_t& intercepted) {
    std::vector<double> durations;
    const auto end = Clock::now() + kRun;
    // Ticks are absolute times spaced 55 ms apart, so a slow sweep does not push later ones back.
    // When a sweep overruns, sleep_until returns at once and the next sweep follows straight away.
    for (auto tick = Clock::now(); tick < end; tick += kPeriod) {
        std::this_thread::sleep_until(tick);
        auto start = Clock::now();
        sweep.SweepConnections();
        // The time spent in `ended` counts in the sweep's duration, which is how the recorder's
        // end-of-sweep work shows in the figures.
        ended();
        durations.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        intercepted += sweep.LastSweep().intercepted;
    }
    return durations;
}

}  // namespace

int main(int argc, char** argv) {
    // By default the folder name carries this process's id, so runs of the benchmark do not share
    // a folder.
    const std::string folder = argc > 1 ? argv[1] : "/tmp/vantorel-history-bench-" + std::to_string(::getpid());
    const std::string file = folder + "/history.csv";
    std::vector<pid_t> children;
    std::vector<std::uint32_t> pids;
    for (int i = 0; i < kProcesses; ++i) {
        pid_t child = ::fork();
        // Each child waits in pause() until a signal arrives. The SIGTERM at the end kills it, and
        // waitpid reaps it.
        if (child == 0) {
            ::pause();
            ::_exit(0);
        }
        children.push_back(child);
        pids.push_back(static_cast<std::uint32_t>(child));
    }
    // The list holds a single key, the listed address written as a signed 32-bit decimal number.
    Blocklist list(DefinitionList::FromText(std::to_string(static_cast<std::int32_t>(kListedAddress))));
    FloodTable table(pids);
    IdlePump pump;
    PosixFiles files;
    CountingProcesses processes;
    HistoryLog log(files, folder, [](const std::string& failure) { std::printf("History: %s\n", failure.c_str()); });
    HistoryRecorder recorder(processes, log);

    std::uint64_t plainCount = 0, recordedCount = 0;
    // The baseline sweep ignores each interception, so comparing its durations with those of
    // `recording` isolates the recorder's cost.
    ConnectionSweep plain(table, pump, list, [](const Interception&) {});
    std::vector<double> without = Run(
        plain, [] {}, plainCount);

    const long rssBefore = RssKb();
    ConnectionSweep recording(table, pump, list,
                              [&](const Interception& interception) { recorder.Intercepted(interception, 0); });
    long rssAfterOneSecond = 0;
    int sweeps = 0;
    auto ended = [&] {
        recorder.SweepEnded();
        // 18 sweeps at 55 ms apart take about 1 s, which gives the reading one second into the
        // recorded run.
        if (++sweeps == 18) rssAfterOneSecond = RssKb();
    };
    std::vector<double> with = Run(recording, ended, recordedCount);
    const long rssAfter = RssKb();

    // A child floods a log of its own with no pause and is killed at a random moment.
    const std::string crashFolder = folder + "-killed", crashFile = crashFolder + "/history.csv";
    std::mt19937 random(2026);
    int wholeAfterKill = 0, cutLast = 0;
    for (int round = 0; round < 20; ++round) {
        pid_t child = ::fork();
        // The child floods its own folder, separate from the main log, and sweeps in a loop with
        // no pause. Only the SIGKILL ends it.
        if (child == 0) {
            HistoryLog crashLog(files, crashFolder, nullptr);
            HistoryRecorder crashRecorder(processes, crashLog);
            ConnectionSweep flood(table, pump, list, [&](const Interception& i) { crashRecorder.Intercepted(i, 0); });
            for (;;) {
                flood.SweepConnections();
                crashRecorder.SweepEnded();
            }
        }
        // Each kill falls between 5 and 54 ms after the fork, at moments drawn from the seeded
        // generator.
        std::this_thread::sleep_for(std::chrono::milliseconds(5 + random() % 50));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        std::ifstream killed(crashFile, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(killed)), std::istreambuf_iterator<char>());
        // Every record but the header and a cut last line is a whole entry.
        std::size_t at = 0, unread = 0, whole = 0;
        for (HistoryEntry entry; at < text.size();) {
            // A record counts as whole only when it reads back and names the list "sw2.def"; the
            // header and a cut line do not.
            bool read = ReadHistoryRecord(text, at, entry) && entry.list == "sw2.def";
            unread += read ? 0 : 1;
            whole += read ? 1 : 0;
            if (!read && at == text.size() && !text.empty() && text.back() != '\n') ++cutLast;
        }
        const bool cutAtEnd = !text.empty() && text.back() != '\n';
        // Allows one unread record, the header, plus one more only when the file does not end in a
        // line feed. For example, a header, 40 entries and a cut line give 2 unread, and the round
        // passes.
        const bool ok = unread - (cutAtEnd ? 1 : 0) <= 1;
        if (!ok)
            std::fprintf(stderr, "round %d: %zu bytes, %zu unread, %zu whole\n", round, text.size(), unread, whole);
        wholeAfterKill += ok ? 1 : 0;
    }
    ::unlink(crashFile.c_str());
    ::unlink((crashFolder + "/history.1.csv").c_str());
    ::rmdir(crashFolder.c_str());

    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ifstream before(folder + "/history.1.csv", std::ios::binary);
    std::string previous((std::istreambuf_iterator<char>(before)), std::istreambuf_iterator<char>());
    std::size_t entries = 0;
    // Entries are counted over history.1.csv and then history.csv, so the total can be compared
    // with every recorded interception.
    for (const std::string* text : {&previous, &content}) {
        std::size_t at = 0;
        for (HistoryEntry entry; at < text->size();) entries += ReadHistoryRecord(*text, at, entry) ? 1 : 0;
    }

    std::printf("interceptions: %llu in %.0f s without recording, %llu with (%.0f a second)\n",
                static_cast<unsigned long long>(plainCount), std::chrono::duration<double>(kRun).count(),
                static_cast<unsigned long long>(recordedCount),
                static_cast<double>(recordedCount) / std::chrono::duration<double>(kRun).count());
    std::printf("sweep without recording: p50 %.3f ms, p99 %.3f ms (%zu sweeps)\n", Percentile(without, 0.5),
                Percentile(without, 0.99), without.size());
    std::printf("sweep with recording:    p50 %.3f ms, p99 %.3f ms (%zu sweeps)\n", Percentile(with, 0.5),
                Percentile(with, 0.99), with.size());
    // The difference between the two p99 durations is reported as what recording adds to a sweep.
    std::printf("recording's cost at p99: %.3f ms\n", Percentile(with, 0.99) - Percentile(without, 0.99));
    std::printf("log: %zu bytes in history.csv, %zu bytes in history.1.csv, %zu entries read back (of %llu)\n",
                content.size(), previous.size(), entries, static_cast<unsigned long long>(recordedCount));
    std::printf(
        "killed in the middle of a flood 20 times: %d times every line but a cut last one whole; %d cut "
        "last lines (never read as entries)\n",
        wholeAfterKill, cutLast);
    std::printf("resident memory: %ld kB before, %ld kB after 1 s, %ld kB after 10 s of the recorded run\n", rssBefore,
                rssAfterOneSecond, rssAfter);
    std::printf("program path reads per process:");
    // Only pids whose program path was asked for appear in the map.
    for (auto [pid, reads] : processes.reads) std::printf(" %u:%d", pid, reads);
    std::printf(" (%zu processes)\n", processes.reads.size());

    for (pid_t child : children) {
        ::kill(child, SIGTERM);
        ::waitpid(child, nullptr, 0);
    }
    ::unlink(file.c_str());
    ::unlink((folder + "/history.1.csv").c_str());
    ::rmdir(folder.c_str());
    return 0;
}
