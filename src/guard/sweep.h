// The connection sweep: the guard's working step, run on every tick of the sweep timer.
//
// A sweep fetches the system's TCP connection table, looks every row's remote address up in the
// blocklist, and asks the system to tear down each listed connection that is not already being
// torn down. Each teardown the system accepts is reported as an interception. The sweep lets
// pending window messages run before every row, so the window stays responsive while it works.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "guard/blocklist.h"
#include "guard/interception.h"
#include "platform/connection_table.h"
#include "platform/message_pump.h"

namespace vantorel {

// What one sweep did.
struct SweepResult {
    bool fetched = false;           // the table was read
    std::uint32_t rows = 0;         // rows in the table
    std::uint32_t examined = 0;     // rows looked at (fewer when the program quits mid-sweep)
    std::uint32_t requested = 0;    // teardowns asked for
    std::uint32_t intercepted = 0;  // teardowns the system accepted (each one reported)
};

class ConnectionSweep {
public:
    // `blocklist` is what is looked up (its owner may replace its content between rows);
    // `intercepted` hears of every teardown the system accepted.
    ConnectionSweep(platform::ConnectionTable& table, platform::MessagePump& pump, const Blocklist& blocklist,
                    std::function<void(const Interception&)> intercepted);

    // One run over the table. A run started while an earlier one is held in its yield (a modal
    // window or message box opened by a message the yield let through, and still open) takes over:
    // the earlier run stops where it stands when its yield returns and never looks at another row,
    // so at most one run is ever at work.
    void SweepConnections();

    // A run is under way and has not been taken over.
    bool Running() const { return running_; }

    // The last sweep that ran to its end (a sweep under way is not reported until it ends).
    const SweepResult& LastSweep() const { return last_; }

private:
    platform::ConnectionTable& table_;
    platform::MessagePump& pump_;
    const Blocklist& blocklist_;
    std::function<void(const Interception&)> intercepted_;
    std::vector<platform::TcpConnection> rows_;  // kept between sweeps, so its room is reused
    std::uint64_t runs_ = 0;  // runs started: a run that finds it changed after a yield was taken over
    bool running_ = false;
    SweepResult current_;  // the sweep under way
    SweepResult last_;
};

}  // namespace vantorel
