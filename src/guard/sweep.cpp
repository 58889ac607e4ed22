#include "guard/sweep.h"

#include <utility>

namespace vantorel {

ConnectionSweep::ConnectionSweep(platform::ConnectionTable& table, platform::MessagePump& pump,
                                 const Blocklist& blocklist, std::function<void(const Interception&)> intercepted)
    : table_(table), pump_(pump), blocklist_(blocklist), intercepted_(std::move(intercepted)) {}

void ConnectionSweep::SweepConnections() {
    const std::uint64_t run = ++runs_;
    running_ = true;
    current_ = SweepResult();
    current_.fetched = table_.Fetch(rows_) == platform::kNoError;
    if (!current_.fetched) rows_.clear();
    current_.rows = static_cast<std::uint32_t>(rows_.size());
    // The last remote address found on no list, with the blocklist it was looked up in: the rows of
    // one remote host that follow it (listeners' 0.0.0.0, connections to one server) cost a
    // comparison. A blocklist put in force since (during a yield) asks again.
    std::uint32_t missed = 0;
    std::uint64_t missedIn = 0;
    for (std::uint32_t i = 0; i < current_.rows; ++i) {
        bool carryOn = pump_.YieldToMessages();
        // Taken over by a newer run: the rows and the result are that run's now.
        if (runs_ != run) return;
        if (!carryOn) break;  // the program is quitting
        ++current_.examined;
        if (rows_[i].state == platform::kTcpStateDeleteTcb) continue;
        const std::uint32_t remote = rows_[i].remoteAddr;
        if (remote == missed && blocklist_.Serial() == missedIn) continue;
        BlockMatch match = blocklist_.Blocks(remote);
        if (!match) {
            missed = remote;
            missedIn = blocklist_.Serial();
            continue;
        }
        const platform::TcpConnection row = rows_[i];
        ++current_.requested;
        // Asked before the teardown: once torn down, the socket has no owner left to find.
        const std::uint32_t owner = table_.OwnerOf(row);
        // Only a teardown the system accepted is an attempt intercepted: without the rights to tear
        // connections down, every sweep would otherwise count every listed row again.
        if (table_.TearDown(row) != platform::kNoError) continue;
        ++current_.intercepted;
        if (intercepted_) {
            intercepted_(Interception{std::chrono::system_clock::now(), row.localAddr, row.localPort, row.remoteAddr,
                                      row.remotePort, owner, std::string(match.list), std::string(match.label)});
        }
    }
    last_ = current_;
    running_ = false;
}

}  // namespace vantorel
